#pragma once

#include <QLocale>

// Makes US English the default locale while it lives, so that texts formatted for the user's locale (dates,
// times, month names) read the same on every machine; the locale before it comes back afterwards.
class EnglishLocale {
public:
    EnglishLocale()
        : m_before(QLocale()) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~EnglishLocale() { QLocale::setDefault(m_before); }
    EnglishLocale(const EnglishLocale &) = delete;
    EnglishLocale &operator=(const EnglishLocale &) = delete;

private:
    QLocale m_before;
};
