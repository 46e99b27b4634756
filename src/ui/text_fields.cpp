/*
 * Handles Enter in the text fields: the callsign to block, the callsign to look up, and the
 * packages folders of the two simulators. gf_onTextFieldEnter picks the handler by the field's
 * address. Accepted callsigns are stored in upper case and passed on through a request flag, while
 * an accepted folder is saved and followed by a restart. Refused entries leave the stored setting
 * as it was, and text that cannot be read is only logged.
 */
#include "ui/text_fields.h"

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/exit_request.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/package_folders.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "core/product.h"
#include "core/request_flags.h"
#include "platform/gui/window.h"
#include "ui/field_text.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// Seconds between the acceptance of a folder and the restart.
constexpr int kSimPathRestartDelay_s = 3;

void lf_setStatus(const std::string& text, bool alsoLog) { core::g_mainWindow.setStatusLine(text, alsoLog); }

// Both sides are upper-cased in a to z only, so "COMMUNITY" equals "Community" while other letters
// must match exactly.
bool lf_equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return gf_asciiUpper(a) == gf_asciiUpper(b);
}

// The folder named by the text without trailing separators ("D:/MSFS/" is "D:/MSFS").
fs::path lf_folderOf(std::string_view utf8) {
    fs::path path = gf_pathFromUtf8(utf8);
    // A trailing separator leaves the path without a file name, and its parent is the same folder
    // without the separator. A root such as "D:/" is its own parent, and the last test ends the
    // loop there.
    while (!path.empty() && !path.has_filename() && path.has_parent_path() && path.parent_path() != path)
        path = path.parent_path();
    return path;
}

bool lf_isFolder(const fs::path& path) {
    // With the error code a missing or unreadable path gives false instead of an exception.
    std::error_code error;
    return fs::is_directory(path, error);
}

void lf_refuse(core::StringFieldParameter& field, const std::string& reason) {
    lf_setStatus(reason, true);
    core::gf_showTextParameter(field);  // the stored value again
}

void lf_newPackagesFolder(core::StringFieldParameter& field, std::string_view utf8, bool msfs2020) {
    core::g_mainWindow.clearError();
    core::g_mainWindow.clearStatusLine();
    // An empty field forgets the folder without a restart, and saves only if there was one to
    // forget.
    if (utf8.empty()) {
        if (!field.value().empty()) {
            field.setValue("");
            field.save();
        }
        return;
    }
    fs::path folder = lf_folderOf(utf8);
    if (!lf_isFolder(folder)) {
        lf_refuse(field, fmt::format("This install path does not exist: {}", utf8));
        return;
    }
    // The text is kept as typed, trailing separators included, unless the Community branch below
    // replaces it.
    std::string accepted(utf8);
    // For "D:/MSFS/Community/" the folder's last name is Community, so the parent "D:/MSFS" is
    // checked and stored instead. Without the trimming in lf_folderOf the last name would be empty
    // and this case missed.
    if (lf_equalsIgnoringAsciiCase(gf_pathToUtf8(folder.filename()), "Community")) {
        // The Community folder itself: the program needs the folder that holds it.
        const fs::path parent = folder.parent_path();
        if (!core::lf_isPackagesFolder(parent, msfs2020)) {
            lf_refuse(field, "This path exists but is not a path to Community ...");
            return;
        }
        folder = parent;
        accepted = gf_pathToUtf8(parent);
    }
    // Applies to both routes: the folder finally stored must have a Community folder directly in
    // it.
    if (!lf_isFolder(folder / "Community")) {
        lf_refuse(field, "This path exists but is not a path to Community ...");
        return;
    }
    // Stored and saved before the exit is requested, because the restarted program has to find the
    // new folder.
    field.setValue(accepted);
    field.save();
    core::gf_showTextParameter(field);
    lf_setStatus(fmt::format("Community path found, {} will restart ...", core::kProductShortName), true);
    core::gf_requestExit(core::kExitRestartIpp, kSimPathRestartDelay_s);
}

}  // namespace

void lf_unblockCallsign() {
    // A copy, since the setting is emptied before the closing message names the callsign.
    const std::string blocked = core::BLOCK_CALLSIGN.value();
    if (blocked.empty()) return;
    core::BLOCK_CALLSIGN.setValue("");
    core::BLOCK_CALLSIGN.save();
    core::gf_clearEditField(core::BLOCK_CALLSIGN.controlId);
    // With nothing blocked there is nothing left to unblock; lf_blockCallsign enables the button
    // again.
    platform::gui::enableWindow(core::UNBLOCK_BUTTON.hwnd.load(), false);
    lf_setStatus(fmt::format("no more blocking of live aircraft \"{}\"", blocked), true);
}

void lf_blockCallsign() {
    std::string text;
    try {
        text = gf_readFieldText(core::BLOCK_CALLSIGN);
    } catch (const std::exception& e) {
        core::g_logger.log(e.what());
        return;
    }
    // Emptying the field and pressing Enter does the same as the unblock button.
    if (text.empty()) {
        lf_unblockCallsign();
        return;
    }
    // Counted in characters, not bytes, so a letter that takes two bytes counts once. Lengths 4 to
    // 8 are accepted.
    const std::size_t length = gf_characterCount(text);
    if (length < 4 || length > 8) {
        lf_setStatus(fmt::format("callsign \"{}\" is not valid", text), false);
        core::gf_showTextParameter(core::BLOCK_CALLSIGN);
        return;
    }
    // Upper-cased before the comparison, so "abc123" is recognised as the stored "ABC123" and
    // raises no second request.
    const std::string callsign = gf_asciiUpper(text);
    if (callsign == core::BLOCK_CALLSIGN.value()) {
        lf_setStatus(fmt::format("This callsign ({}) was already set ...", callsign), true);
        core::gf_showTextParameter(core::BLOCK_CALLSIGN);
        return;
    }
    core::BLOCK_CALLSIGN.setValue(callsign);
    core::BLOCK_CALLSIGN.save();
    core::gf_showTextParameter(core::BLOCK_CALLSIGN);
    platform::gui::enableWindow(core::UNBLOCK_BUTTON.hwnd.load(), true);
    lf_setStatus(fmt::format("live aircraft with callsign \"{}\" will be blocked", callsign), true);
    // Raised after the callsign is stored, so whoever acts on the flag finds the new value.
    core::g_blockCallsignRequested.store(true);
}

void lf_setCallsignToObjectId() {
    std::string text;
    try {
        text = gf_readFieldText(core::CALLSIGN_2_OBJECTID);
    } catch (const std::exception& e) {
        core::g_logger.log(e.what());
        return;
    }
    // An empty field drops the callsign and raises no query.
    if (text.empty()) {
        if (!core::CALLSIGN_2_OBJECTID.value().empty()) core::CALLSIGN_2_OBJECTID.setValue("");
        core::gf_showTextParameter(core::CALLSIGN_2_OBJECTID);
        return;
    }
    core::CALLSIGN_2_OBJECTID.setValue(gf_asciiUpper(text));  // this run only: not saved
    core::gf_showTextParameter(core::CALLSIGN_2_OBJECTID);
    core::g_callsignQueryRequested.store(true);
}

// The last argument tells the packages folder check which simulator's layout to expect: true for
// MSFS 2020, false for 2024.
void lf_newSimPath(std::string_view utf8) { lf_newPackagesFolder(core::MSFS_INSTALL_PATH, utf8, true); }

void lf_newMSFS2024SimPath(std::string_view utf8) { lf_newPackagesFolder(core::MSFS_2024_INSTALL_PATH, utf8, false); }

// A field that matches no branch has just the status line cleared; its text is neither read nor
// stored.
void gf_onTextFieldEnter(core::StringFieldParameter& field) {
    core::g_mainWindow.clearStatusLine();
    if (&field == &core::BLOCK_CALLSIGN) {
        lf_blockCallsign();
    } else if (&field == &core::CALLSIGN_2_OBJECTID) {
        lf_setCallsignToObjectId();
    } else if (&field == &core::MSFS_INSTALL_PATH || &field == &core::MSFS_2024_INSTALL_PATH) {
        std::string text;
        try {
            text = gf_readFieldText(field);
        } catch (const std::exception& e) {
            core::g_logger.log(e.what());
            // Returning here keeps unreadable text from reaching the folder handler as an empty
            // string, which would delete the stored path.
            return;
        }
        if (&field == &core::MSFS_INSTALL_PATH)
            lf_newSimPath(text);
        else
            lf_newMSFS2024SimPath(text);
    }
}

}  // namespace ui
