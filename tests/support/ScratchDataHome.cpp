/*
 * Swaps XDG_DATA_HOME for a temporary folder in the constructor and puts back the saved value, or
 * its absence, in the destructor.
 */
#include "ScratchDataHome.h"

#include <QFile>
#include <QStandardPaths>

namespace {
const char *const variable = "XDG_DATA_HOME";
}

ScratchDataHome::ScratchDataHome()
    : m_hadEarlier(qEnvironmentVariableIsSet(variable))
    , m_earlier(qgetenv(variable)) {
    if (m_folder.isValid())
        qputenv(variable, QFile::encodeName(m_folder.path()));
}

ScratchDataHome::~ScratchDataHome() {
    if (m_hadEarlier)
        qputenv(variable, m_earlier);
    else
        qunsetenv(variable);
}

QString ScratchDataHome::path() const {
    return m_folder.isValid() ? m_folder.path() : QString();
}

bool ScratchDataHome::isActive() const {
    if (!m_folder.isValid())
        return false;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The added slash keeps siblings out: with path() at /tmp/a, /tmp/ab does not count as inside.
    return data == path() || data.startsWith(path() + u'/');
}
