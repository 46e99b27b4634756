#pragma once
// A reader-writer lock. mingw's std::shared_mutex hangs now and then, so on
// Windows this is the system's slim reader-writer lock; elsewhere the standard
// one. Meets the standard's SharedMutex requirements: use it with
// std::unique_lock and std::shared_lock.
#ifndef _WIN32
#include <shared_mutex>
#endif

namespace platform {

#ifdef _WIN32
class SharedMutex {
public:
    SharedMutex() = default;
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();
    void lock_shared();
    bool try_lock_shared();
    void unlock_shared();

private:
    void* srw_ = nullptr;  // an SRWLOCK: one pointer, zero when unlocked
};
#else
using SharedMutex = std::shared_mutex;
#endif

}  // namespace platform
