/*
 * Moves the process into a temporary folder and, on destruction, back out before folder_ itself is
 * destroyed.
 */
#include "support/working_folder.h"

namespace testsupport {

WorkingFolder::WorkingFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(folder_.path() / "output" / "info");
    std::filesystem::current_path(folder_.path());
}

WorkingFolder::~WorkingFolder() {
    // Takes a failed return, which would otherwise throw out of the destructor.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace testsupport
