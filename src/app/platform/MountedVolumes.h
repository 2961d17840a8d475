#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSocketNotifier;
class QTimer;

// The file systems mounted on this computer, as the file dialog offers them: a memory card, a USB disk, a
// second disk or a network share, each with the folder it is mounted on. While `watching`, the list follows
// what is mounted and unmounted: the kernel marks the process's mount table when it changes, which wakes a
// notifier on it; where that table cannot be opened, the list is read again every few seconds.
class MountedVolumes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool watching READ watching WRITE setWatching NOTIFY watchingChanged)
    // {"root", "label", "fileSystem", "ready", "readOnly"} of each mounted folder, as read().
    Q_PROPERTY(QVariantList volumes READ volumes NOTIFY volumesChanged)

public:
    // One mounted file system: the folder it is mounted on, its label (empty without one), its type, whether
    // it can be read now and whether it is mounted read-only.
    struct Volume {
        QString root;
        QString label;
        QString fileSystem;
        bool ready = true;
        bool readOnly = false;

        bool operator==(const Volume &) const = default;
    };

    explicit MountedVolumes(QObject *parent = nullptr);
    ~MountedVolumes() override;

    // What is mounted on folders now (a file mounted over a file, as containers do, is left out).
    static QList<Volume> read();
    static QVariantList toVariant(const QList<Volume> &volumes);
    static QList<Volume> fromVariant(const QVariantList &volumes);

    bool watching() const { return m_watching; }
    void setWatching(bool watching);
    QVariantList volumes() const { return m_volumes; }

    // Reads the list again; volumesChanged only when it differs.
    Q_INVOKABLE void refresh();

signals:
    void watchingChanged();
    void volumesChanged();

private:
    void stopWatching();

    bool m_watching = false;
    QVariantList m_volumes;
    int m_table = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_timer;
};
