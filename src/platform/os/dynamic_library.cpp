#include "platform/os/dynamic_library.h"

#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

#ifdef _WIN32

std::optional<DynamicLibrary> DynamicLibrary::load(const std::filesystem::path& path) {
    // For a full path the altered search order finds the library's own dependencies in its
    // folder, as the simulator's SDK folder keeps them (for a bare name it is undefined, so
    // the usual order applies); no error box for a missing or broken file.
    const DWORD flags = path.is_absolute() ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, flags);
    ::SetErrorMode(oldMode);
    if (module == nullptr) return std::nullopt;
    return DynamicLibrary(reinterpret_cast<void*>(module), path);
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_) ::FreeLibrary(reinterpret_cast<HMODULE>(handle_));
}

void* DynamicLibrary::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
}

std::filesystem::path gf_programFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);  // truncated: a longer path
    }
}

#else

std::optional<DynamicLibrary> DynamicLibrary::load(const std::filesystem::path&) { return std::nullopt; }

DynamicLibrary::~DynamicLibrary() = default;

void* DynamicLibrary::symbol(const char*) const { return nullptr; }

std::filesystem::path gf_programFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

#endif

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        DynamicLibrary old(std::move(*this));
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

}  // namespace platform
