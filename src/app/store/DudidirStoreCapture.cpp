#include "DudidirStore.h"

QCoro::Task<> DudidirStore::recoverCaptures() {
    // Takes are not recorded yet, so no capture can have been cut off.
    co_return;
}
