/*
 * Takes a non-blocking exclusive flock on a per-user lock file in the constructor and holds it
 * through the open descriptor until the destructor closes that. The file itself stays on disk,
 * since the lock counts and not the file's existence.
 */
#include "platform/os/instance_lock.h"

#ifndef _WIN32

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// "Local\$Vurnamo$" becomes "Local__Vurnamo_". Slashes are replaced too, so a name cannot lead
// into another folder, but names differing only in replaced characters share a lock.
std::string sanitised(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        out.push_back(plain ? c : '_');
    }
    return out;
}

}  // namespace

std::filesystem::path gf_instanceLockPath(std::string_view name) {
    const std::string base = sanitised(name);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / (base + ".lock");
    // /tmp is shared by all users, so the uid keeps their locks apart.
    return std::filesystem::path("/tmp") / (base + "-" + std::to_string(::getuid()) + ".lock");
}

InstanceLock::InstanceLock(std::string_view name) {
    const auto path = gf_instanceLockPath(name);
    // Close-on-exec: a child process must not keep the lock alive after we end.
    handle_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle_ < 0) return;
    if (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Acquired;
        return;
    }
    // errno is read before close, which may change it.
    state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    ::close(static_cast<int>(handle_));
    handle_ = -1;
}

InstanceLock::~InstanceLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing the last descriptor releases the lock
}

}  // namespace platform

#endif
