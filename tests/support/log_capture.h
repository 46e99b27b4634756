#pragma once
// Opens the program's log on a temporary file for the life of the object, so that a
// test can read what was logged.
#include <string>

#include "support/temp_folder.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far.
    std::string text() const;

private:
    TempFolder folder_;
};

}  // namespace testsupport
