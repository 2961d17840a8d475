#include "DudidirStore.h"

void DudidirStore::closeReaderWindow() {
    if (QWindow *window = m_readerWindow) {
        window->close();
        window->deleteLater();
    }
    m_readerWindow = nullptr;
}
