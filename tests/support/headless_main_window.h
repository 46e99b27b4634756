#pragma once
// The main window on the headless window layer, with a procedure that only paints; for tests
// of what the window shows. Status, error, ticks and display values start afresh.
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/headless.h"

namespace testsupport {

class HeadlessMainWindow {
public:
    HeadlessMainWindow();
    ~HeadlessMainWindow();
    HeadlessMainWindow(const HeadlessMainWindow&) = delete;
    HeadlessMainWindow& operator=(const HeadlessMainWindow&) = delete;

    platform::gui::HeadlessRecorder& recorder;
};

// Puts the status/error lines, the tick counter and every display value back to the start.
void resetMainWindow();

// The first text drawn with exactly this string, if any.
std::optional<platform::gui::PaintCall> findText(const std::vector<platform::gui::PaintCall>& calls,
                                                 const std::string& text);

}  // namespace testsupport
