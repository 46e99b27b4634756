#ifdef _WIN32
#include <windows.h>

#include <string>

#include "platform/os/instance_lock.h"
#include "platform/os/wide_text.h"

namespace platform {

InstanceLock::InstanceLock(std::string_view name) {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, gf_toWide(name).c_str());
    if (!mutex) {
        // Access denied: a mutex of that name exists and belongs to someone else.
        state_ = ::GetLastError() == ERROR_ACCESS_DENIED ? State::HeldElsewhere : State::Unavailable;
        return;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        state_ = State::HeldElsewhere;
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    state_ = State::Acquired;
}

InstanceLock::~InstanceLock() {
    if (state_ == State::Acquired) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));  // the last handle ends it
}

}  // namespace platform
#endif
