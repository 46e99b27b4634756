#pragma once
// Putting a downloaded file in place so that the old one stays whole until the new one is complete.
#include <filesystem>

namespace updates {

// Copies source to a temporary file beside target and renames it over target. False when
// the copy or the rename fails (target is then unchanged and the temporary file gone).
bool gf_replaceFileWith(const std::filesystem::path& source, const std::filesystem::path& target);

// Removes the file when it exists, at the end of the scope (errors are ignored: it is a leftover).
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path file) : file_(std::move(file)) {}
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace updates
