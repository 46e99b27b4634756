/*
 * Puts files in place by copying into the target's own folder and renaming there, since a plain
 * rename cannot cross volumes.
 */
#include "updates/replace_file.h"

#include <system_error>

#include "platform/os/files.h"

namespace updates {

namespace fs = std::filesystem;

bool gf_replaceFileWith(const fs::path& source, const fs::path& target) {
    fs::path part = target;
    part += ".new";
    std::error_code ec;
    if (platform::gf_copyFileReplacing(source, part, ec)) {
        fs::rename(part, target, ec);
        if (!ec) return true;
    }
    fs::remove(part, ec);
    return false;
}

TemporaryFile::~TemporaryFile() {
    // A destructor must not throw, hence the overload with an error code.
    std::error_code ignored;
    fs::remove(file_, ignored);
}

}  // namespace updates
