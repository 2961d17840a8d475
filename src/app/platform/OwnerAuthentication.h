#pragma once

#include <QCoroTask>
#include <QString>

// The device owner's proof of who they are, which unlocks a locked public display. Tests replace it with a
// fake.
class OwnerAuthentication {
public:
    virtual ~OwnerAuthentication() = default;

    // Whether the owner can be asked on this computer. A display is only locked when it can be unlocked
    // again.
    virtual bool isAvailable() = 0;
    // Asks the owner, showing `reason`. True only when the owner proved who they are; a wrong answer, a
    // cancel and a failure of the system all end as false. Never throws.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};
