#pragma once
#include <filesystem>

#include "support/temp_folder.h"

namespace testsupport {

// Makes a fresh temporary folder the process's working folder for the life of the object
// (the program's relative data paths resolve against it), with the "output/info" folder
// that start-up would have made. The previous working folder comes back at the end.
class WorkingFolder {
public:
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return folder_ / rel; }

private:
    std::filesystem::path previous_;
    TempFolder folder_;
};

}  // namespace testsupport
