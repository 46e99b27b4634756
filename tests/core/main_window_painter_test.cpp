/*
 * Sets the public state of the global main window, lets the headless window record one paint, and
 * checks the recorded fills, lines and texts by position and colour. Each test starts with an
 * opened window, changes fields or parameters, and calls paint again to see the effect, as a
 * recording does not follow later changes. Text rows lie 28 pixels apart, from 35 down to the
 * status line at 455. Tests that expect something to be hidden search by text, or by position
 * where the text could vary.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "platform/gui/window.h"
#include "support/headless_main_window.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"

namespace {

namespace gui = platform::gui;
using Kind = gui::PaintCall::Kind;
using testsupport::findText;

// Holds the log capture, the parameter sandbox and the headless window for one test. mw refers to
// the global window object, so the tests change the same state that the painter reads.
class PainterTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test paints a window that
    // did not open.
    void SetUp() override { ASSERT_TRUE(core::initInstance("Vurn")); }

    std::vector<gui::PaintCall> paint() { return window.recorder.paint(); }

    // Expects the text drawn at (x, y) in the colour.
    static void expectText(const std::vector<gui::PaintCall>& calls, const std::string& text, int x, int y,
                           gui::Colour colour) {
        // The check guards the access to the optional below. ASSERT leaves just this helper, so
        // the calling test goes on with its next text.
        const auto call = findText(calls, text);
        ASSERT_TRUE(call.has_value()) << "not drawn: " << text;
        EXPECT_EQ(call->at, (gui::Point{x, y})) << text;
        EXPECT_EQ(call->colour, colour) << text;
    }

    testsupport::LogCapture log;
    testsupport::ParameterSandbox parameters;
    testsupport::HeadlessMainWindow window;
    core::MainWindow& mw = core::g_mainWindow;
};

TEST_F(PainterTest, QuietWindowShowsBandsTitleRedSimulatorLampAndNoService) {
    const auto calls = paint();
    ASSERT_GE(calls.size(), 5u);
    // The order matters: the five bands are the first calls, and whatever is drawn later lies on
    // top of them.
    const gui::Rect bands[] = {core::kTitleBand, core::kSourcesBand, core::kOptionsBand, core::kParkingBand,
                               core::kStatusBand};
    const gui::Colour fills[] = {core::kBlack, core::kBlack, core::kLightBlue, core::kBlack, core::kGreen};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(calls[i].kind, Kind::Fill);
        EXPECT_EQ(calls[i].rect, bands[i]);
        EXPECT_EQ(calls[i].colour, fills[i]);
    }
    // The sixth call is the white line under the title band, across the full window width of 880.
    EXPECT_EQ(calls[5].points, (std::vector<gui::Point>{{0, 28}, {880, 28}}));
    EXPECT_EQ(calls[5].colour, core::kWhite);

    expectText(calls, "Version 9.0.1", 3, 7, core::kGreen);
    expectText(calls, "Vurn", 390, 7, core::kGreen);
    expectText(calls, "Sim", 398, 63, core::kBlack);
    expectText(calls, "RT", 430, 63, core::kBlack);
    expectText(calls, "# liveries: ...", 5, 91, core::kRed);
    expectText(calls, "# simaddon: ...", 141, 91, core::kYellow);
    expectText(calls, "# thirdp: ...", 278, 91, core::kYellow);
    for (const char* hidden : {"Weather", "Traffic", "qnh:    0", "live:   0"}) EXPECT_FALSE(findText(calls, hidden)) << hidden;

    // The painter may fill the same rectangle more than once. A later match overwrites the flag,
    // so the last fill decides, which is what the user sees.
    bool redSimLamp = false, blackServiceLamp = false, ninthSegment = false;
    int blackLines = 0;
    for (const auto& c : calls) {
        if (c.kind == Kind::Fill && c.rect == gui::Rect{397, 30, 425, 112}) redSimLamp = c.colour == core::kRed;
        if (c.kind == Kind::Fill && c.rect == gui::Rect{425, 30, 453, 112}) blackServiceLamp = c.colour == core::kBlack;
        if (c.kind == Kind::Line && c.colour == core::kBlack) ++blackLines;
        if (c.kind == Kind::Line && c.points.front() == gui::Point{642, 364}) ninthSegment = true;
    }
    EXPECT_TRUE(redSimLamp);
    EXPECT_TRUE(blackServiceLamp);
    EXPECT_EQ(blackLines, 8 + 1 + 1);  // eight grid segments, the column line, the lamp separator
    EXPECT_FALSE(ninthSegment);

    // Labels stand on their parameter's row; nothing of the parking band without a park airport.
    expectText(calls, "Community:", 25, 119, core::kYellow);
    expectText(calls, "24 Community:", 5, 147, core::kGrey);
    expectText(calls, "Scan for liveries:", 25, 175, core::kRed);
    expectText(calls, "max live:", 500, 259, core::kBlack);
    expectText(calls, "days", 788, 315, core::kBlack);
    expectText(calls, "Max fit:", 400, 371, core::kBlack);
    // The parking band covers y 392 to 447, which holds the text rows 399 and 427. The band itself
    // is still filled, but no text may start inside it.
    for (const auto& c : calls)
        if (c.kind == Kind::Text) {
            EXPECT_FALSE(c.at.y >= 392 && c.at.y < 448) << c.text;
        }
}

TEST_F(PainterTest, AMissingSimulatorLibraryTurnsTheLampGreyUntilASimulatorConnects) {
    // Returns the colour of the last fill of the simulator lamp. If the lamp is not painted, the
    // optional stays empty and compares unequal to a colour, so the check fails.
    const auto lampColour = [](const std::vector<gui::PaintCall>& calls) {
        std::optional<gui::Colour> colour;
        for (const auto& c : calls)
            if (c.kind == Kind::Fill && c.rect == gui::Rect{397, 30, 425, 112}) colour = c.colour;
        return colour;
    };
    mw.simLibraryMissing = true;
    auto calls = paint();
    EXPECT_EQ(lampColour(calls), core::kGrey);
    expectText(calls, "SimConnect.dll missing", 5, 35, core::kRed);

    // simLibraryMissing is still true here: a connected simulator outranks it, both for the lamp
    // and for the text. Connected without simReady gives yellow.
    mw.simConnected = true;
    mw.simulatorText.set("MSFS 2024");
    calls = paint();
    EXPECT_EQ(lampColour(calls), core::kYellow);
    EXPECT_FALSE(findText(calls, "SimConnect.dll missing"));

    mw.resetDisplayValues();
    EXPECT_FALSE(mw.simLibraryMissing);
}

TEST_F(PainterTest, RunningWithTrafficShowsLampsCountersAndParking) {
    mw.simConnected = true;
    mw.simReady = true;
    mw.simulatorText.set("MSFS 2020 (SU15)");
    mw.userStandText.set("GATE A 12");
    mw.userAircraftText.set("Airbus A320 Neo Asobo");
    mw.serviceIdle = false;
    mw.serviceOn = true;
    mw.serviceText.set("RealTraffic v4, 2 req/min");
    // Lamp value 1 paints the label green and 2 paints it yellow. A traffic lamp of 3 hides its
    // label, as a later test shows.
    mw.weatherLamp = 1;
    mw.trafficLamp = 2;
    mw.qnh = 1013;
    mw.liveCount = 42;
    mw.liveryCount = 5;
    mw.simaddonCount = 3;
    // A count alone does not make the text green: with simaddonOk false, "# simaddon: 3" stays
    // yellow.
    mw.simaddonOk = false;
    mw.parkAirportText.set("EDDF Frankfurt");
    mw.parkAirportOk = true;
    mw.parkAirportActive = true;  // its stands are read
    mw.parkingTextA.set("stands 210");
    mw.parkingTextB.set("learned 80");
    mw.helipadFlag = true;
    mw.parkingQfText.set("0.8");
    mw.standCount = 210;
    mw.parkedLive = 7;
    // The averages are written without trailing zeros: 1.5 as "1.5" and 2.0 as "2".
    mw.liveAverageFit = 1.5F;
    mw.maxPark = 63;
    mw.parkedStatic = 60;
    mw.staticAverageFit = 2.0F;
    // One day must give the singular "day"; the quiet window expects "days" at the same place.
    core::TIME_SHIFT_DAYS.setValue(1);

    const auto calls = paint();
    expectText(calls, "MSFS 2020 (SU15), user stand GATE A 12", 5, 35, core::kGreen);
    expectText(calls, "Airbus A320 Neo Asobo", 5, 63, core::kGreen);
    expectText(calls, "# liveries: 5", 5, 91, core::kGreen);
    expectText(calls, "# simaddon: 3", 141, 91, core::kYellow);
    expectText(calls, "RealTraffic v4, 2 req/min", 458, 35, core::kGreen);
    expectText(calls, "Weather", 458, 63, core::kGreen);
    expectText(calls, "Traffic", 458, 91, core::kYellow);
    // Numbers are padded on the left to a fixed width: QNH takes five characters after the colon
    // and the live count four, so 42 follows two blanks.
    expectText(calls, "qnh: 1013", 642, 63, core::kGreen);
    expectText(calls, "live:  42", 642, 91, core::kGreen);
    expectText(calls, "day", 788, 315, core::kBlack);

    expectText(calls, "EDDF Frankfurt", 5, 399, core::kGreen);
    // The two parking texts are joined by a comma, and "(h)" follows with helipadFlag set.
    expectText(calls, " stands 210,  learned 80 (h)", 85, 399, core::kGreen);
    expectText(calls, "qf: 0.8", 430, 399, core::kGreen);
    expectText(calls, "# updates:    0", 748, 399, core::kGreen);
    expectText(calls, "# stands: 210", 5, 427, core::kGreen);
    expectText(calls, "parked live:   7", 111, 427, core::kGreen);
    expectText(calls, "average fit: 1.5", 249, 427, core::kGreen);
    expectText(calls, "parked static:  60", 430, 427, core::kGreen);
    expectText(calls, "average fit: 2", 571, 427, core::kGreen);
    // The values set above fit the text: 30 % of 210 stands is 63.
    expectText(calls, "max park:  63 (=30% )", 708, 427, core::kGreen);

    bool greenLamp = false;
    for (const auto& c : calls)
        if (c.kind == Kind::Fill && c.rect == gui::Rect{425, 30, 453, 112}) greenLamp = c.colour == core::kGreen;
    EXPECT_TRUE(greenLamp);
}

// The park airport is known before its stands are read: until they are, the band names it and
// shows no counters (they would say 0 stands and 0 to park).
TEST_F(PainterTest, TheParkingBandShowsNoCountersWhileTheStandsAreRead) {
    mw.parkAirportText.set("EHAM (AMS)");
    mw.parkAirportOk = true;
    const auto calls = paint();
    expectText(calls, "EHAM (AMS)", 5, 399, core::kGreen);
    // The band's name is the one text allowed between y 392 and 447, so a counter with any value
    // would fail here.
    for (const auto& c : calls)
        if (c.kind == Kind::Text) EXPECT_TRUE(c.at.y < 392 || c.at.y >= 448 || c.text == "EHAM (AMS)") << c.text;
    EXPECT_FALSE(findText(calls, "# stands:   0").has_value());
    EXPECT_FALSE(findText(calls, "max park:   0 (=30% )").has_value());
    // The counts are set together with parkAirportActive, and the next paint must show them in the
    // lower row.
    mw.standCount = 39;
    mw.maxPark = 12;
    mw.parkAirportActive = true;
    const auto loaded = paint();
    expectText(loaded, "# stands:  39", 5, 427, core::kGreen);
    expectText(loaded, "max park:  12 (=30% )", 708, 427, core::kGreen);
}

TEST_F(PainterTest, QnhZeroAndStoppedLampsHideTheirTexts) {
    mw.serviceIdle = false;
    mw.serviceOn = true;
    mw.weatherLamp = 2;
    mw.trafficLamp = 3;
    mw.qnh = 0;
    const auto calls = paint();
    expectText(calls, "Weather", 458, 63, core::kYellow);
    EXPECT_FALSE(findText(calls, "Traffic"));
    // Checked by position, not by text, so a QNH drawn with some other value is found as well. The
    // next line does the same for the live count, whose place must be empty once the traffic lamp
    // is 3.
    for (const auto& c : calls) EXPECT_FALSE(c.kind == Kind::Text && c.at == (gui::Point{642, 63})) << c.text;
    for (const auto& c : calls) EXPECT_FALSE(c.kind == Kind::Text && c.at == (gui::Point{642, 91})) << c.text;
}

TEST_F(PainterTest, ErrorLinePaintsTheStatusBandRedUntilItIsCleared) {
    mw.setStatusLine("All static parked aircraft will be removed ...", false);
    mw.showError("3: This install path does not exist");
    auto calls = paint();
    ASSERT_GE(calls.size(), 2u);
    // The band's fill is the second call from the end, which leaves one call after it for the
    // text. An extra call at the end of the painter would break this index.
    const gui::PaintCall& fill = calls[calls.size() - 2];
    EXPECT_EQ(fill.rect, core::kStatusBand);
    EXPECT_EQ(fill.colour, core::kRed);
    expectText(calls, "3: This install path does not exist", 3, 455, core::kYellow);
    EXPECT_FALSE(findText(calls, "All static parked aircraft will be removed ..."));

    // The error has to be cleared first, because a status line set while an error is up is not
    // taken.
    mw.clearError();
    mw.setStatusLine("No time shift", false);
    calls = paint();
    EXPECT_EQ(calls[calls.size() - 2].colour, core::kGreen);
    expectText(calls, "No time shift", 3, 455, core::kYellow);
}

// The RT lamp: red while a session is open but the service cannot be reached or a reader
// stopped, green again when it answers.
TEST_F(PainterTest, TheRtLampTurnsRedOnAServiceFaultDuringASession) {
    const gui::Rect lamp{425, 30, 453, 112};
    // Paints anew at each use, so it sees the flags changed in between. White stands for a lamp
    // that was not painted and matches neither expected colour.
    const auto lampColour = [&] {
        for (const gui::PaintCall& call : paint())
            if (call.kind == Kind::Fill && call.rect == lamp) return call.colour;
        return core::kWhite;
    };
    mw.serviceIdle = false;
    mw.serviceOn = true;
    EXPECT_EQ(lampColour(), core::kGreen);
    mw.serviceFault = true;
    EXPECT_EQ(lampColour(), core::kRed);
    mw.serviceFault = false;
    EXPECT_EQ(lampColour(), core::kGreen);
}

// While the service cannot be reached (the RT lamp red), nothing beside the lamp says
// "current": the readers' labels, the QNH and the live count turn yellow, whatever the lamps
// said of the last answers; they are green again once the service answers.
TEST_F(PainterTest, NothingBesideTheRedRtLampIsGreen) {
    mw.serviceIdle = false;
    mw.serviceOn = true;
    mw.weatherLamp = 1;
    mw.trafficLamp = 1;
    mw.qnh = 1013;
    mw.liveCount = 42;
    // The fault comes first, then its end. The lamps, QNH and live count are not set again, so the
    // second pass shows that the fault changed the colours and not the stored values.
    for (const bool fault : {true, false}) {
        SCOPED_TRACE(fault ? "the service cannot be reached" : "the service answers");
        mw.serviceFault = fault;
        const gui::Colour expected = fault ? core::kYellow : core::kGreen;
        const auto calls = paint();
        expectText(calls, "Weather", 458, 63, expected);
        expectText(calls, "Traffic", 458, 91, expected);
        expectText(calls, "qnh: 1013", 642, 63, expected);
        expectText(calls, "live:  42", 642, 91, expected);
    }
}

// An error with a hint and a closing countdown: both lines in the status band.
TEST_F(PainterTest, TheStatusBandShowsASecondLineUnderTheError) {
    mw.showError("902: The traffic service refused the login: License not valid (status 401)");
    mw.setErrorHint("Your key is read from RealTraffic.lic");
    mw.setClosingCountdown(5);
    const auto calls = paint();
    // With a second line the error moves up to y 450 and the hint goes to 462, instead of one line
    // at 455. Hint and countdown share the lower line, two blanks apart.
    expectText(calls, "902: The traffic service refused the login: License not valid (status 401)", 3, 450,
               core::kYellow);
    expectText(calls, "Your key is read from RealTraffic.lic  Vurn closes in 5 s", 3, 462, core::kYellow);
}

TEST_F(PainterTest, LabelColoursFollowTheirSettings) {
    // This swaps the two Community labels: the quiet window expects the first yellow and the
    // second grey, and here it is the other way round.
    core::MSFS_2020.setValue(false);
    core::SCAN_LIVERIES.setValue(false);
    core::SUPPRESS_STUB.setValue(false);
    core::ALWAYS_ON_TOP.setValue(true);
    core::GUID_CHANGES.setValue(false);
    core::RT_PARKTRAFFIC_ONLY.setValue(true);
    mw.controlsEnabled = false;
    mw.parkingBusy = true;
    mw.parkingOk = false;
    // One airport must give the singular "airport".
    mw.tbloAirportCount = 1;
    const auto calls = paint();
    expectText(calls, "Community:", 25, 119, core::kGrey);
    expectText(calls, "24 Community:", 5, 147, core::kYellow);
    expectText(calls, "Scan for liveries:", 25, 175, core::kBlack);
    expectText(calls, "STUB", 450, 175, core::kGrey);
    expectText(calls, "Stay on top", 768, 175, core::kYellow);
    expectText(calls, "GUID changes", 768, 231, core::kYellow);
    expectText(calls, "1 airport in TBLO folder", 323, 203, core::kYellow);
    expectText(calls, "Sim Time", 672, 287, core::kGrey);
    expectText(calls, "Airport static parking active:", 5, 343, core::kRed);
    expectText(calls, "Fake", 25, 371, core::kGrey);
    expectText(calls, "PT only", 556, 371, core::kBlack);
}

}  // namespace

namespace {

TEST_F(PainterTest, TextThatIsNotUtf8IsLoggedAndLeftOut) {
    // The bytes C0 80 are an overlong form of NUL, which UTF-8 forbids. The blank after \x80 also
    // ends the hex escape; a letter from a to f or a digit there would become part of it.
    mw.setStatusLine("bad \xC0\x80 text", false);
    const auto calls = paint();
    // The text must be left out whole, not drawn in part, so its usual place has to be empty. The
    // log keeps the original bytes.
    for (const auto& c : calls) EXPECT_FALSE(c.kind == Kind::Text && c.at == (gui::Point{3, 455})) << c.text;
    EXPECT_NE(log.text().find("bad \xC0\x80 text conversion exception Invalid UTF-8 sequence found in input string., "
                              "error code: 1113\n"),
              std::string::npos);
}

TEST_F(PainterTest, LiveryCountShowsDotsUntilLiveriesAreFound) {
    // Both -1 and 0 count as "none found" and give red dots; 1 is the first count to be shown as a
    // number.
    for (const std::int64_t count : {-1, 0}) {
        mw.liveryCount = count;
        expectText(paint(), "# liveries: ...", 5, 91, core::kRed);
    }
    mw.liveryCount = 1;
    expectText(paint(), "# liveries: 1", 5, 91, core::kGreen);
}

}  // namespace
