#pragma once

#include <QString>

// The plain copy a view asked the store for, held only while the view still wants it: each new request
// outdates the ones before it and removes the copy held, and a copy that arrives for an outdated request is
// removed at once. The copy held goes with its holder.
class WorkingCopy {
public:
    WorkingCopy() = default;
    WorkingCopy(const WorkingCopy &) = delete;
    WorkingCopy &operator=(const WorkingCopy &) = delete;
    ~WorkingCopy() { drop(); }

    // Outdates every earlier request and removes the copy held; returns the new request.
    int renew();
    bool current(int request) const { return request == m_request; }
    // Holds `path` when `request` is the current one; otherwise removes the file. Says which.
    bool keep(int request, const QString &path);
    // The copy held; empty while there is none.
    const QString &path() const { return m_path; }
    // Removes the copy held, if any.
    void drop();

private:
    int m_request = 0;
    QString m_path;
};
