#pragma once
// The single-instance lock: one holder per user logon. On Windows a named mutex
// of the session; on Linux an exclusive flock on a lock file in the user's runtime
// folder. The system releases either when the process ends, however it ends.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

class InstanceLock {
public:
    enum class State {
        Acquired,       // this process holds the lock
        HeldElsewhere,  // another process holds it
        Unavailable,    // the lock file cannot be made; nobody can be told apart
    };

    // Tries to take the lock named `name` (for example "Local\$Vurnamo$") without waiting.
    explicit InstanceLock(std::string_view name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    bool heldElsewhere() const { return state_ == State::HeldElsewhere; }

private:
    std::intptr_t handle_ = -1;  // the lock file descriptor, or the mutex HANDLE on Windows
    State state_ = State::Unavailable;
};

#ifndef _WIN32
// The lock file for a name: $XDG_RUNTIME_DIR/<sanitised>.lock, else /tmp/<sanitised>-<uid>.lock.
// Characters other than letters, digits, '.', '-' and '_' become '_'.
std::filesystem::path gf_instanceLockPath(std::string_view name);
#endif

}  // namespace platform
