// The painted status panel: title, sources (simulator and traffic-service lamps), the labels of
// the option controls, the parking counters and the status line.
#include <stdexcept>

#include <fmt/format.h>

#include "core/errors.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/product.h"
#include "core/text_encoding.h"
#include "core/time_text.h"
#include "core/version.h"
#include "platform/gui/window.h"

namespace core {

namespace {

// Labels take their y from the control they belong to, so moving a control to another row moves
// its label along.
int rowOf(const WindowControl& control) { return static_cast<int>(control.row); }

// "s" unless the count is 1 or negative.
const char* lf_plural(std::int32_t count) { return count == 1 || count < 0 ? "" : "s"; }

// A reader's label: green while it runs with data, yellow otherwise. Nothing beside the red RT
// lamp is green: while the service cannot be reached no reader has current data, whatever its
// last answer held.
Colour lf_readerColour(std::int32_t lamp, bool serviceFault) { return lamp == 1 && !serviceFault ? kGreen : kYellow; }

}  // namespace

// The conversion is run only for the exceptions it throws; its result is dropped and the painter
// gets the UTF-8 text itself. With no paint begun yet, dc is null and nothing is drawn. The log
// calls may happen while paint holds guiMutex, which fits the lock order of window before log.
void MainWindow::drawText(int x, int y, std::string_view utf8, Colour colour) {
    // A text that is not valid UTF-8 is logged and left out rather than drawn garbled.
    try {
        (void)gf_utf8ToUtf16(utf8);
    } catch (const win32::Utf8ConversionException& e) {
        g_logger.logf("{} conversion exception {}, error code: {}", utf8, e.what(), e.errorCode());
        return;
    } catch (const std::overflow_error& e) {
        g_logger.logf("{} {}", utf8, e.what());
        return;
    }
    if (dc != nullptr) dc->textOut({x, y}, utf8, colour);
}

// Order matters, as later drawing covers earlier: backgrounds first, then lines, then texts. The
// panel methods and drawText have no painter argument and draw through dc, so it has to be set
// before the first of them is called.
void MainWindow::paint(platform::gui::Painter& painter) {
    dc = &painter;
    dc->setFont(platform::gui::Font{11, true});  // the labels fit between the controls as with the font the layout was made for
    dc->fillRect(kTitleBand, kBlack);
    dc->fillRect(kSourcesBand, kBlack);
    dc->fillRect(kOptionsBand, kLightBlue);
    dc->fillRect(kParkingBand, kBlack);
    dc->fillRect(kStatusBand, kGreen);

    dc->line({0, 28}, {880, 28}, kWhite);
    dc->line({0, 113}, {880, 113}, kWhite);
    dc->line({0, 449}, {880, 449}, kWhite);
    dc->line({0, 392}, {880, 392}, kWhite);

    drawText(3, 7, fmt::format("Version {}", gf_versionToText(g_programVersion)), kGreen);
    drawText(390, 7, kProductShortName, kGreen);

    // With nine segments i runs from 0 to 7, so the last one, from x 642 to 880 at y 364, is left
    // out.
    for (size_t i = 0; i + 1 < kGridSegments.size(); ++i) dc->line(kGridSegments[i].first, kGridSegments[i].second, kBlack);
    // Closes off the right-hand column, at the x where the shorter horizontal segments end.
    dc->line({642, 168}, {642, 364}, kBlack);

    paintSourcesPanel();

    if (serviceOn.load()) {
        const std::int32_t weather = weatherLamp.load();
        // The last figures stay, but not as current ones while the service cannot be reached.
        const Colour figures = serviceFault.load() ? kYellow : kGreen;
        // A qnh of 0 is the start value and means none is known yet, so nothing is drawn for it.
        // Lamp 3, a stopped reader, hides the figure too. The width of 4 keeps the number aligned:
        // 987 takes the same room as 1013.
        if ((weather == 1 || weather == 2) && qnh.load() >= 1) drawText(642, 63, fmt::format("qnh: {:4}", qnh.load()), figures);
        const std::int32_t traffic = trafficLamp.load();
        if (traffic == 1 || traffic == 2) drawText(642, 91, fmt::format("live: {:3}", liveCount.load()), figures);
    }

    paintOptionsPanel();
    paintParkingPanel();

    const std::string secondLine = secondStatusLine();  // takes the lock itself
    // With a second line (the error's hint, the closing countdown) both lines share the band.
    const int firstY = secondLine.empty() ? 455 : 450;
    // Held to the end of the paint so that the error test and the text drawn belong to the same
    // state. secondStatusLine has to come before it, because the mutex cannot be locked twice by
    // one thread.
    std::lock_guard lock(guiMutex);
    if (!errorText_.empty()) {
        // Covers the green laid down at the start of the paint, so the whole band turns red and
        // not just the text.
        dc->fillRect(kStatusBand, kRed);
        drawText(3, firstY, errorText_, kYellow);
    } else {
        dc->fillRect(kStatusBand, kGreen);
        if (!statusText_.empty()) drawText(3, firstY, statusText_, kYellow);
    }
    // The countdown can stand here without any error or status text above it; the band is then
    // green with only this lower line.
    if (!secondLine.empty()) drawText(3, 462, secondLine, kYellow);
}

// The connection state and the aircraft text are read once at the top, so the lamp, its colour and
// the lines beside it agree within one paint even if the simulator's thread changes them
// meanwhile.
void MainWindow::paintSourcesPanel() {
    const bool connected = simConnected.load();
    const std::string userAircraft = userAircraftText.get();
    const bool libraryMissing = !connected && simLibraryMissing.load();
    // The first match wins. Green needs a connection, simReady and a known user aircraft;
    // connected and ready with an empty aircraft text still gives yellow. Grey can only come up
    // without a connection, so a stale simLibraryMissing never hides a live one.
    const Colour simColour = libraryMissing                              ? kGrey
                             : !connected                                ? kRed
                             : simReady.load() && !userAircraft.empty() ? kGreen
                                                                         : kYellow;
    dc->fillRect({397, 30, 425, 112}, simColour);
    drawText(398, 63, "Sim", kBlack);
    // Grey: no simulator can be reached at all, whether it runs or not.
    if (libraryMissing) drawText(5, 35, "SimConnect.dll missing", kRed);
    if (connected) {
        const std::string stand = userStandText.get();
        const std::string simulator = simulatorText.get();
        // With a stand "A12" the line reads as the simulator's text followed by ", user stand
        // A12"; without one the simulator's text stands alone.
        drawText(5, 35, stand.empty() ? simulator : simulator + ", user stand " + stand, simColour);
        // The aircraft line can be yellow beside a green lamp: userAircraftOk affects this text
        // only.
        drawText(5, 63, userAircraft, userAircraftOk.load() ? simColour : kYellow);
    }

    const std::int64_t liveries = liveryCount.load();
    // Both the start value -1 and a count of 0 show the dots, so the line does not tell "not
    // counted yet" from "none found".
    if (liveries > 0) {
        drawText(5, 91, fmt::format("# liveries: {}", liveries), kGreen);
    } else {
        drawText(5, 91, "# liveries: ...", kRed);
    }
    const std::int32_t simaddon = simaddonCount.load();
    if (simaddon > 0) {
        // Yellow here comes with a real count and means that simaddonOk is false; the dots below
        // are for no count at all.
        drawText(141, 91, fmt::format("# {}: {}", "simaddon", simaddon), simaddonOk.load() ? kGreen : kYellow);
    } else {
        drawText(141, 91, "# simaddon: ...", kYellow);
    }
    const std::int32_t thirdp = thirdpCount.load();
    if (thirdp > 0) {
        drawText(278, 91, fmt::format("# thirdp: {}", thirdp), kGreen);
    } else {
        drawText(278, 91, "# thirdp: ...", kYellow);
    }

    // Red also while a session is open but the service cannot be reached or a reader stopped.
    const Colour serviceColour = serviceIdle.load()                          ? kBlack
                                 : serviceOn.load() && !serviceFault.load() ? kGreen
                                                                             : kRed;
    // serviceIdle is tested first, so an idle service gives a black box even if serviceOn or
    // serviceFault is set.
    dc->fillRect({425, 30, 453, 112}, serviceColour);
    drawText(430, 63, "RT", kBlack);
    if (serviceOn.load()) {
        drawText(458, 35, serviceText.get(), kGreen);
        // Loaded once, so the test for a stopped reader and the colour use the same value. Lamp 1
        // gives green, or yellow under a service fault; lamp 2 gives yellow; lamp 3 draws no
        // label.
        const std::int32_t weather = weatherLamp.load();
        if (weather != 3) drawText(458, 63, "Weather", lf_readerColour(weather, serviceFault.load()));
        const std::int32_t traffic = trafficLamp.load();
        if (traffic != 3) drawText(458, 91, "Traffic", lf_readerColour(traffic, serviceFault.load()));
    }
    // Separates the two lamps, which meet at x 425. It must follow both fills, since the
    // right-hand one starts at that x and would cover it.
    dc->line({425, 29}, {425, 112}, kBlack);
}

// Reads the parameters directly at paint time, so a changed option shows in its label only after
// this band has been invalidated. The colours carry state: grey for what does not apply, red or
// yellow for a setting that stands out.
void MainWindow::paintOptionsPanel() {
    namespace gui = platform::gui;
    const bool sim2020 = MSFS_2020.value();
    // Exactly one of the two folder labels is yellow, the one for the simulator version that
    // MSFS_2020 selects; the other is grey.
    drawText(25, rowOf(MSFS_INSTALL_PATH), "Community:", sim2020 ? kYellow : kGrey);
    drawText(5, rowOf(MSFS_2024_INSTALL_PATH), "24 Community:", sim2020 ? kGrey : kYellow);

    drawText(25, rowOf(LIG_AUTOMATIC), "Scan for liveries:", SCAN_LIVERIES.value() ? kRed : kBlack);
    drawText(237, rowOf(LIG_AUTOMATIC), "Automatic", kBlack);
    drawText(343, rowOf(LIG_AUTOMATIC), "Prioritize", kBlack);
    // Grey here follows the option's value: the label is black only while SUPPRESS_STUB is on.
    drawLabel(450, rowOf(SUPPRESS_STUB), "STUB", SUPPRESS_STUB.value());
    drawText(672, rowOf(LOG), "Log", kBlack);
    drawText(768, rowOf(ALWAYS_ON_TOP), "Stay on top", ALWAYS_ON_TOP.value() ? kYellow : kBlack);

    drawText(25, rowOf(AFG_AUTOMATIC), "Scan for addon airports:", SCAN_AIRPORTS.value() ? kRed : kBlack);
    drawText(237, rowOf(AFG_AUTOMATIC), "Automatic", kBlack);
    if (const std::int32_t waiting = tbloAirportCount.load(); waiting >= 1)
        drawText(323, rowOf(AFG_AUTOMATIC), fmt::format("{} airport{} in TBLO folder", waiting, lf_plural(waiting)), kYellow);
    drawText(672, rowOf(NAV_LIGHTS_WHILE_PARKED), "Nav lights", kBlack);
    drawText(768, rowOf(LEARN_SOFT), "Learn Soft", kBlack);

    drawText(5, rowOf(MATCHING_DEPTH), "Max aircraft matching depth:", kBlack);
    drawText(253, rowOf(LIGHT_AIRCRAFT), "Optional:", kBlack);
    // These three labels follow whether the control's window is enabled, not whether its option is
    // ticked.
    drawLabel(343, rowOf(LIGHT_AIRCRAFT), "Light aircraft", gui::isEnabled(LIGHT_AIRCRAFT.hwnd.load()));
    drawLabel(450, rowOf(HELICOPTERS), "Helicopters", gui::isEnabled(HELICOPTERS.hwnd.load()));
    drawLabel(556, rowOf(HIGH_PERF_AIRCRAFT), "FighterJets", gui::isEnabled(HIGH_PERF_AIRCRAFT.hwnd.load()));
    drawText(768, rowOf(GUID_CHANGES), "GUID changes", GUID_CHANGES.value() ? kBlack : kYellow);

    drawText(5, rowOf(LATERAL_RANGE), "Traffic injection", kBlack);
    drawText(167, rowOf(LATERAL_RANGE), "radius:", kBlack);
    drawText(260, rowOf(LATERAL_RANGE), "nm,  or", kBlack);
    drawText(343, rowOf(LATERAL_RANGE), "auto range", kBlack);
    drawText(500, rowOf(MAX_LIVE), "max live:", kBlack);

    drawText(5, rowOf(BLOCK_CALLSIGN), "Callsigns", kBlack);
    drawText(172, rowOf(BLOCK_CALLSIGN), "block:", kBlack);
    drawText(430, rowOf(CALLSIGN_2_OBJECTID), "oid:", kBlack);
    // Both tests are needed: once the field is emptied, an answer left over from an earlier query
    // must not stay on view.
    if (!CALLSIGN_2_OBJECTID.value().empty()) {
        const std::string answer = callsignQueryText.get();
        if (!answer.empty()) drawText(556, rowOf(CALLSIGN_2_OBJECTID), answer, kBlack);
    }
    // One reading serves all the time-shift labels below, so they turn grey or black together
    // within a paint.
    const bool enabled = controlsEnabled.load();
    drawLabel(672, rowOf(TIME_SHIFT_HOURS), "Sim Time", enabled);
    // A shift of 1 reads "hour", 0 and 3 read "hours", and a negative shift such as -2 reads
    // "hour".
    drawLabel(788, rowOf(TIME_SHIFT_HOURS), fmt::format("hour{}", lf_plural(TIME_SHIFT_HOURS.value())), enabled);

    drawText(5, rowOf(COLLISION_USER_GND), "Collision avoidance:", kBlack);
    drawText(237, rowOf(COLLISION_USER_GND), "User ground", kBlack);
    drawText(343, rowOf(COLLISION_USER_AIR), "User air", kBlack);
    drawText(450, rowOf(COLLISION_LIVE_PARKED_GND), "Live X parked", kBlack);
    drawLabel(652, rowOf(TIME_SHIFT_DAYS), "Time shift:", enabled);
    drawLabel(788, rowOf(TIME_SHIFT_DAYS), fmt::format("day{}", lf_plural(TIME_SHIFT_DAYS.value())), enabled);

    const bool busy = parkingBusy.load();
    const bool ok = parkingOk.load();
    // parkingOk being false turns the label red whether or not a calculation runs; busy only
    // changes the wording and the colour of the good case.
    if (busy) {
        drawText(5, rowOf(AIRPORT_RANGE), "Airport static parking active:", ok ? kYellow : kRed);
    } else {
        drawText(5, rowOf(AIRPORT_RANGE), "Airport parking:", ok ? kBlack : kRed);
    }
    // Announced only from 1 to 19 minutes: 0, which is also the start value, and 20 or more show
    // nothing. The text starts at x 111 on the same row as the longer busy wording, so it is left
    // out while that is shown.
    const std::int32_t minutes = minutesToNextLoad.load();
    // INITIAL_LOAD_ONLY counts only while RT_PARKTRAFFIC_ONLY is off. With both on, loadsOnce is
    // false and the minutes can still appear.
    const bool loadsOnce = INITIAL_LOAD_ONLY.value() && !RT_PARKTRAFFIC_ONLY.value();
    if (parkAirportActive.load() && !busy && minutes >= 1 && minutes <= 19 && !loadsOnce)
        drawText(111, rowOf(AIRPORT_RANGE), fmt::format("(in {} min)", minutes), kBlack);
    drawText(217, rowOf(AIRPORT_RANGE), "within range (nm):", kBlack);
    drawText(430, rowOf(AIRPORT_HEIGHT), "< height above gnd (ft):", kBlack);
    drawLabel(672, rowOf(KEEP_SIM_TIME_PAR), "Save", enabled);
    drawLabel(788, rowOf(TIME_SHIFT_MINS), fmt::format("minute{}", lf_plural(TIME_SHIFT_MINS.value())), enabled);

    // The options from here to the maximum fit have no effect on display when RT_PARKTRAFFIC_ONLY
    // is on, so their labels are greyed; the label of that switch itself stays black.
    const bool generated = !RT_PARKTRAFFIC_ONLY.value();
    drawLabel(25, rowOf(PARK_FAKE), "Fake", generated);
    drawLabel(91, rowOf(WEEK), "Week", generated);
    drawLabel(171, rowOf(PARK_SOFT), "Soft", generated);
    drawLabel(262, rowOf(parking_percentage), "%", generated);
    drawLabel(343, rowOf(INITIAL_LOAD_ONLY), "ILO", generated);
    drawLabel(400, rowOf(MAX_FIT_FL), "Max fit:", generated);
    drawText(556, rowOf(RT_PARKTRAFFIC_ONLY), "PT only", kBlack);
}

// Shows more as more is known: nothing without an airport text, the name alone in yellow while
// parkAirportOk is false, the name in green until the airport is active, and then the counters.
void MainWindow::paintParkingPanel() {
    const std::string airport = parkAirportText.get();
    if (airport.empty()) return;  // no park airport
    // At the start value 399 the two rows lie at 399 and 427, both inside the band from 392 to
    // 448.
    const int y1 = parkingRowY.load();
    const int y2 = y1 + 28;
    const bool ok = parkAirportOk.load();
    drawText(5, y1, airport, ok ? kGreen : kYellow);
    if (!ok) return;
    // While its stands are being read the airport's counters are not known yet: a band that said
    // "# stands: 0" and "max park: 0" for them would be wrong.
    if (!parkAirportActive.load()) return;
    drawText(85, y1, fmt::format(" {},  {} {}", parkingTextA.get(), parkingTextB.get(), helipadFlag.load() ? "(h)" : ""),
             kGreen);
    if (stubFlag.load()) drawText(370, y1, "*S*", kGreen);
    const bool generated = !RT_PARKTRAFFIC_ONLY.value();
    // The qf text and the max park figure at the end share this condition, so both vanish when
    // only live traffic is parked.
    if (generated) drawText(430, y1, fmt::format("qf: {}", parkingQfText.get()), kGreen);
    if (const std::string stand = reservedStandText.get(); !stand.empty())
        drawText(571, y1, fmt::format("reserved stand: {}", stand), reservedStandOk.load() ? kGreen : kRed);
    drawText(748, y1, fmt::format("# updates: {:4}", parkingUpdates.load()), kGreen);

    drawText(5, y2, fmt::format("# stands: {:3}", standCount.load()), kGreen);
    drawText(111, y2, fmt::format("parked live: {:3}", parkedLive.load()), kGreen);
    // The start value -1 means no average yet; the test for more than 0 keeps it, and a plain 0,
    // off the panel.
    if (const float fit = liveAverageFit.load(); fit > 0)
        drawText(249, y2, fmt::format("average fit: {}", gf_hoursText(fit)), kGreen);
    // With a maxPark of 0 neither the static count nor its average is drawn, although the max park
    // figure below still shows the 0.
    if (maxPark.load() > 0) {
        drawText(430, y2, fmt::format("parked static: {:3}", parkedStatic.load()), kGreen);
        // WEEK hides the static average even when a valid one is stored; the live average above
        // does not depend on it.
        if (const float fit = staticAverageFit.load(); !WEEK.value() && fit > 0)
            drawText(571, y2, fmt::format("average fit: {}", gf_hoursText(fit)), kGreen);
    }
    // A maximum of 40 at 50 percent reads "max park:  40 (=50% )". The percentage is the option's
    // current value, so it can change before maxPark is worked out anew.
    if (generated)
        drawText(708, y2, fmt::format("max park: {:3} (={}% )", maxPark.load(), parking_percentage.value()), kGreen);
}

}  // namespace core
