#pragma once
// What the fuzz targets share: the input as text, a file holding it for the readers that
// take a path, and a log that formats every line but writes nowhere.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzzsupport {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Opens the process log on the null device (once): the log lines are still formatted.
void quietLog();

// A folder of this process under the temporary folder (in memory when /dev/shm exists),
// created on first use and removed at exit.
const std::filesystem::path& scratchFolder();

// Writes the bytes to scratchFolder()/name (replacing it) and returns its path.
std::filesystem::path writeInput(std::string_view name, std::string_view bytes);

}  // namespace fuzzsupport
