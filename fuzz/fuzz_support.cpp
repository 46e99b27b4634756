#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "core/log.h"

namespace fuzzsupport {

namespace {

struct ScratchFolder {
    ScratchFolder() {
        std::error_code ignored;
        std::filesystem::path base = std::filesystem::exists("/dev/shm", ignored)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        // The process id at a fixed width: every run's paths are as long as the last one's, so the
        // readers of a path take the same branches and a run from a fixed seed repeats itself.
        std::string id = std::to_string(::getpid());
        id.insert(0, 10 - std::min<std::size_t>(id.size(), 10), '0');
        path = base / ("vurn-fuzz-" + id);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

}  // namespace

void quietLog() {
    static const bool opened = core::g_logger.open("/dev/null");
    (void)opened;
}

const std::filesystem::path& scratchFolder() {
    static ScratchFolder folder;
    return folder.path;
}

std::filesystem::path writeInput(std::string_view name, std::string_view bytes) {
    std::filesystem::path file = scratchFolder() / std::filesystem::path(name);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (out && !bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out.get());
    return file;
}

}  // namespace fuzzsupport
