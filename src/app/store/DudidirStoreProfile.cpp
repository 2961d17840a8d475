#include "DudidirStore.h"

QCoro::Task<> DudidirStore::refreshPortrait() {
    // The portrait stays as admission saved it.
    co_return;
}
