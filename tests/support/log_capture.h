#pragma once
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace testsupport {

// Points the process log at a file of its own for the life of the object.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far.
    std::string text() const;
    // What has reached the file so far, without flushing: what a user reading the log sees.
    std::string onDisk() const;

private:
    TempFolder folder_;
};

}  // namespace testsupport
