#pragma once
// A library loaded at run time, and the folder of the running program (where such a library
// may be put beside it).
//
//   if (auto library = platform::DynamicLibrary::load(folder / "SimConnect.dll"))
//       auto open = library->symbol("SimConnect_Open");
//
// Only Windows libraries are loaded (LoadLibraryW): on other systems load() finds nothing, so
// a backend built on one reports its library missing there as on a Windows machine without it.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class DynamicLibrary {
public:
    // The library at `path` (its dependencies searched beside it first), or std::nullopt
    // when it cannot be loaded.
    static std::optional<DynamicLibrary> load(const std::filesystem::path& path);

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The exported function or object of that name, or nullptr.
    void* symbol(const char* name) const;
    const std::filesystem::path& path() const { return path_; }

private:
    DynamicLibrary(void* handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
    void* handle_ = nullptr;
    std::filesystem::path path_;
};

// The folder of the running program's executable; empty when the system does not tell.
std::filesystem::path gf_programFolder();

}  // namespace platform
