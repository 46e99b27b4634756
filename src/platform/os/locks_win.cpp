/*
 * Implements the reader-writer lock and the barrier on slim locks and a condition variable, which
 * live in the pointer-sized members of the two classes.
 */
#ifdef _WIN32
#include <windows.h>

#include "platform/os/barrier.h"
#include "platform/os/shared_mutex.h"

namespace platform {

namespace {

// The casts below view a void* member as the system type, which needs equal sizes.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

// Taken by reference, since the lock is the member itself and not what it points to.
PSRWLOCK srw(void*& slot) { return reinterpret_cast<PSRWLOCK>(&slot); }

}  // namespace

void SharedMutex::lock() { AcquireSRWLockExclusive(srw(srw_)); }
bool SharedMutex::try_lock() { return TryAcquireSRWLockExclusive(srw(srw_)) != 0; }
void SharedMutex::unlock() { ReleaseSRWLockExclusive(srw(srw_)); }
void SharedMutex::lock_shared() { AcquireSRWLockShared(srw(srw_)); }
bool SharedMutex::try_lock_shared() { return TryAcquireSRWLockShared(srw(srw_)) != 0; }
void SharedMutex::unlock_shared() { ReleaseSRWLockShared(srw(srw_)); }

void Barrier::arrive_and_wait() {
    auto* cond = reinterpret_cast<PCONDITION_VARIABLE>(&cond_);
    AcquireSRWLockExclusive(srw(srw_));
    // Waiters compare with the phase they arrived in, so a spurious wake-up sends them back to
    // sleep.
    const unsigned long phase = phase_;
    if (--waiting_ == 0) {
        // With a count of 3, the third arrival resets this to 3 before the phase advances, ready
        // for reuse.
        waiting_ = count_;
        ++phase_;
        ReleaseSRWLockExclusive(srw(srw_));
        WakeAllConditionVariable(cond);
        return;
    }
    while (phase_ == phase) SleepConditionVariableSRW(cond, srw(srw_), INFINITE, 0);
    ReleaseSRWLockExclusive(srw(srw_));
}

}  // namespace platform
#endif
