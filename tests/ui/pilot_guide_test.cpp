// The pilot's guide (demo/work/docs/README.txt; docs/README.txt in the release zip) held to
// the program: the window's texts it quotes, the errors that end a run and how the program
// then closes, and the version it names.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/main_window.h"
#include "core/reader_stopped.h"
#include "core/run_flags.h"
#include "core/version.h"
#include "feed/rt_session.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace gui = platform::gui;
using testsupport::contains;

std::string lf_guide() {
    return testsupport::readText(fs::path(VURN_FIXTURES) / ".." / ".." / "demo" / "work" / "docs" / "README.txt");
}

// The guide as the release zip carries it: the packaging puts the project's version in.
std::string lf_packedGuide() {
    return std::regex_replace(lf_guide(), std::regex("@VURN_VERSION@"), core::gf_versionToText(core::g_programVersion));
}

// A section: from its title (a line underlined with "-") to the two empty lines before the next.
std::string lf_section(const std::string& guide, const std::string& title) {
    const std::size_t start = guide.find("\n" + title + "\n-");
    if (start == std::string::npos) return {};
    const std::size_t end = guide.find("\n\n\n", start);
    return guide.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The paragraph (between empty lines) that holds the text; empty when none does.
std::string lf_paragraphWith(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    if (at == std::string::npos) return {};
    const std::size_t start = text.rfind("\n\n", at);
    const std::size_t end = text.find("\n\n", at);
    const std::size_t from = start == std::string::npos ? 0 : start + 2;
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string lf_quoted(const std::string& text) { return "\"" + text + "\""; }

// The text with every run of blanks and line ends as one blank: the guide wraps its lines.
std::string lf_flat(const std::string& text) { return std::regex_replace(text, std::regex(R"(\s+)"), " "); }

TEST(PilotGuide, NamesNoVersionByHand) {
    // The packaging gives it the project's version: one typed here would go stale at the next.
    const std::string guide = lf_guide();
    std::smatch typed;
    EXPECT_FALSE(std::regex_search(guide, typed, std::regex(R"(\b\d+\.\d+\.\d+\b)"))) << typed.str();
    EXPECT_TRUE(contains(guide, "version @VURN_VERSION@"));
}

TEST(PilotGuide, EveryErrorThatEndsTheRunSaysThatTheProgramClosesByItself) {
    const std::string errors = lf_section(lf_guide(), "ERROR LINES AND WHAT TO DO");
    ASSERT_FALSE(errors.empty());
    struct LoginError {
        int code;
        const char* text;  // the start of the program's text
    };
    const LoginError logins[] = {
        {405, "More than one RealTraffic session is not possible"},
        {feed::kLoginRefusedCode, "The traffic service refused the login"},
        {feed::kLoginErrorPageCode, "At login, the traffic service answered with an error page"},
        {feed::kLoginTimedOutCode, "The login to the traffic service timed out"},
        {feed::kLoginUnreachedCode, "The traffic service could not be reached to log in"},
    };
    std::vector<std::string> lines;
    for (const LoginError& e : logins) lines.push_back(nwk::UserErrorException(e.code, e.text).what());
    // A reader's stop, as the window shows it, with its reason left out.
    for (const char* reader : {"Traffic Reader", "Weather Reader"}) {
        core::gf_reportReaderStopped(reader, "...", false);
        lines.push_back(core::g_mainWindow.errorText());
        core::g_mainWindow.clearError();
        core::g_readerStopped.store(false);
        core::g_mainWindow.serviceFault = false;
    }
    for (const std::string& line : lines) {
        const std::string paragraph = lf_paragraphWith(errors, line);
        EXPECT_FALSE(paragraph.empty()) << "the guide does not tell \"" << line << "\"";
        if (!paragraph.empty()) {
            EXPECT_TRUE(contains(lf_flat(paragraph), "closes by itself")) << paragraph;
        }
    }
    // The countdown as the window's second line reads it.
    std::smatch seconds;
    const bool told = std::regex_search(errors, seconds, std::regex(R"(closes in (\d+) s)"));
    ASSERT_TRUE(told) << "the guide does not show the countdown";
    core::g_mainWindow.setClosingCountdown(std::stoi(seconds[1].str()));
    EXPECT_TRUE(contains(errors, lf_quoted(core::g_mainWindow.secondStatusLine())));
    core::g_mainWindow.setClosingCountdown(0);
}

class PilotGuideWindow : public testsupport::MainWindowTest {
protected:
    std::vector<gui::PaintCall> texts() {
        std::vector<gui::PaintCall> drawn;
        for (const gui::PaintCall& c : recorder.paint())
            if (c.kind == gui::PaintCall::Kind::Text) drawn.push_back(c);
        return drawn;
    }
};

TEST_F(PilotGuideWindow, TheTitleBandReadsAsTheGuideSays) {
    const std::vector<gui::PaintCall> drawn = texts();
    const auto title = std::find_if(drawn.begin(), drawn.end(), [](const gui::PaintCall& c) {
        return c.text.rfind("Version ", 0) == 0;
    });
    ASSERT_NE(title, drawn.end());
    EXPECT_TRUE(contains(lf_packedGuide(), lf_quoted(title->text)));
}

TEST_F(PilotGuideWindow, PtOnlyGreysAsManySettingsAsTheGuideSays) {
    // Every parking control enabled, as while the program fills an airport.
    const std::vector<gui::ControlSnapshot> before = recorder.controls();
    for (const gui::ControlSnapshot& c : before) gui::enableWindow(c.handle, true);
    click(core::RT_PARKTRAFFIC_ONLY);
    int greyed = 0;
    for (const gui::ControlSnapshot& c : recorder.controls())
        if (!c.enabled) ++greyed;
    core::RT_PARKTRAFFIC_ONLY.setValue(false);
    const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    ASSERT_LT(greyed, 11);
    EXPECT_TRUE(contains(lf_guide(), fmt::format("greys out the {} settings above", words[greyed])));
}

TEST_F(PilotGuideWindow, CollisionAvoidanceNamesEachBoxWithItsDefault) {
    const std::vector<gui::PaintCall> drawn = texts();
    const std::string guide = lf_guide();
    int boxes = 0;
    for (const core::CheckBoxParameter* box :
         {&core::COLLISION_USER_GND, &core::COLLISION_USER_AIR, &core::COLLISION_LIVE_PARKED_GND}) {
        // The box's label is drawn right of it, on its row.
        const gui::Rect rect = control(*box).rect;
        const auto label = std::find_if(drawn.begin(), drawn.end(), [&](const gui::PaintCall& c) {
            return c.at.y == static_cast<int>(box->row) && c.at.x == rect.left + 20;
        });
        ASSERT_NE(label, drawn.end()) << box->name;
        const std::string told =
            fmt::format("{} ({}ticked by default)", lf_quoted(label->text), box->defaultValue ? "" : "not ");
        EXPECT_TRUE(contains(guide, told)) << told;
        ++boxes;
    }
    EXPECT_TRUE(contains(guide, fmt::format("Collision avoidance: {} boxes", boxes == 3 ? "three" : "?")));
}

}  // namespace
