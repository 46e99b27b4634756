#ifdef _WIN32
#include <windows.h>

#include <string>

#include "platform/os/instance_lock.h"

namespace platform {

namespace {

std::wstring wide(std::string_view name) {
    std::wstring out;
    if (name.empty()) return out;
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    out.resize(static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), out.data(), size);
    return out;
}

}  // namespace

InstanceLock::InstanceLock(std::string_view name) {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, wide(name).c_str());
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
