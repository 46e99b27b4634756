#include "airports/park_airport_reader.h"

#include <pugixml.hpp>

#include "airports/fake_stand_options.h"
#include "airports/learned_merge.h"
#include "airports/park_airport.h"
#include "airports/park_airport_services.h"
#include "airports/park_airports.h"
#include "airports/parking_file_reader.h"
#include "airports/parking_lookup.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "core/errors.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/meta_info.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_controls.h"
#include "platform/gui/window.h"

namespace airports {

namespace {

void lf_repaint() { core::g_mainWindow.invalidateBand(std::nullopt); }

// Without a learned file the parking percentage is the default (or the user's custom one).
void lf_defaultParkingPercentage() {
    platform::gui::enableWindow(core::parking_percentage.hwnd.load(), false);
    core::parking_percentage.setValue(kDefaultParkingPercentage);
    if (const std::int32_t custom = core::CUSTOM_PARKING_PERCENTAGE.value(); custom >= 0) {
        core::parking_percentage.setValue(custom);
        core::g_logger.log("parking percentage overruled by " + core::CUSTOM_PARKING_PERCENTAGE.name);
    }
    core::g_logger.logIndented(fmt::format("{:24}: {}%", core::parking_percentage.name, core::parking_percentage.value()));
    core::gf_showIntParameter(core::parking_percentage);
}

std::string lf_learnedFileKeptText(const std::filesystem::path& learned) {
    return fmt::format("\"{}\" could not be read whole: {} runs without learned data, the file is kept as it is",
                       learned.string(), g_parkAirportCode);
}

// A learned file that could not be read whole: the airport runs on its parking file alone, as
// without a learned file, and the learned file is kept as it is (never saved over).
void lf_runWithoutLearnedData(const std::filesystem::path& learned) {
    g_parkAirportLearnedUnreadable = true;
    core::g_mainWindow.setStatusLine(lf_learnedFileKeptText(learned), true);
    lf_defaultParkingPercentage();
}

// The quality factors after a learned merge. The parking file's own factors hold when it has
// them: the archive's makers computed them over weeks of traffic, and the soft learning is
// decided on them (the statistics of the merged stands count differently: 36/0 where the
// file says 60/10). A file without factors, or a handmade list that replaced its stands,
// gets the statistics of the stands.
QualityFactors lf_qualityAfterLearnedMerge(const QualityFactors& ofParkingFile) {
    const bool fileHasFactors = ofParkingFile.real >= 0 || ofParkingFile.soft >= 0;
    if (fileHasFactors && !g_parkAirportHandmade) return ofParkingFile;
    return gf_standStatistics();
}

// Steps of the load after the parking file's header: stands, learned twin, fakes.
void lf_readStands(const pugi::xml_document& document, const std::filesystem::path& path, QualityFactors& quality) {
    lf_readParkPositions(document, g_stands);
    quality = {lf_apfParamInt(document, "Qf_real").value_or(-1), lf_apfParamInt(document, "Qf_soft").value_or(-1)};

    const std::filesystem::path learned = lf_learnedApfPath(path);
    if (!std::filesystem::exists(learned)) {
        lf_defaultParkingPercentage();
        return;
    }
    if (!lf_readLearned(learned, g_stands, g_parkAirportHandmade)) {
        lf_runWithoutLearnedData(learned);
        return;
    }
    quality = lf_qualityAfterLearnedMerge(quality);
    if (g_parkAirportHandmade) core::g_logger.log("A handmade airport file overruled the archived file!");
    if (core::PARK_FAKE.value()) lf_fakeStandTypes(path.stem().string(), g_stands);
}

void lf_showAndLog(const std::filesystem::path& path, const QualityFactors& quality, std::int32_t trafficWeek) {
    core::MainWindow& window = core::g_mainWindow;
    window.standCount.store(static_cast<std::int32_t>(g_stands.size()));
    lf_repaint();
    lf_numberAndLinkStands(g_stands);

    const std::filesystem::path shown = g_parkAirportHandmade ? lf_learnedApfPath(path) : path;
    core::g_logger.logf("Airport file read from \"{}\" for {}", shown.string(), g_parkAirportName);
    window.parkingTextB.set(g_parkAirportPublisher);
    window.helipadFlag.store(g_parkAirportHandmade);  // drawn as "(h)"
    lf_repaint();

    const std::string qualityText = lf_qualityFactorText(quality);
    core::g_logger.logIndented(fmt::format("{:24}: {}", "publisher", g_parkAirportPublisher));
    core::g_logger.logIndented(fmt::format("{:24}: {} ft", "altitude", g_parkAirportAltitude));
    core::g_logger.logIndented(fmt::format("{:24}: {}", "num_parkpos", g_stands.size()));
    core::g_logger.logIndented(fmt::format("{:24}: {}", "quality factor", qualityText));
    core::g_logger.logIndented(fmt::format("{:24}: {}", "RT traffic week", trafficWeek));
    window.parkingQfText.set(qualityText);
    lf_repaint();
}

std::string lf_readApf(const std::filesystem::path& path, QualityFactors& quality) {
    if (g_parkAirportCode.empty()) return "gf_readApf, no park airport set";
    g_parkAirportHandmade = false;
    g_parkAirportLearnedUnreadable = false;

    pugi::xml_document document;
    const pugi::xml_parse_result loaded = document.load_file(path.c_str());
    if (!loaded) return fmt::format("{} found, but could not be loaded: {}", path.string(), loaded.description());
    if (!core::gf_checkMetaInfo(document)) return fmt::format("{} found but refused to load, copyright problem", path.string());

    const std::int32_t trafficWeek = lf_apfParamInt(document, "RT_traffic_week").value_or(0);
    g_parkAirportPublisher = lf_apfParamText(document, "publisher").value_or("");
    const auto altitude = lf_apfParamInt(document, "altitude");
    if (!altitude) throw nwk::UserErrorException(65, std::string("Parameter ") + "altitude" + " not found");
    g_parkAirportAltitude = *altitude;
    g_parkAirportAltitude_ft = static_cast<double>(*altitude);
    g_parkAirportName = lf_apfParamText(document, "airport_name").value_or("");

    lf_readStands(document, path, quality);
    lf_showAndLog(path, quality, trafficWeek);

    g_parkAirportActive.exchange(true);
    platform::gui::enableWindow(core::FLUSH_STATIC_BUTTON.hwnd.load(), true);
    g_parkAirportSettingsChanged.store(false);
    g_parkAirportFilePath = path;
    gf_setLoadedParkAirport(g_parkAirportCode);
    gf_parkAirportServices().setParkAirportElevation(g_parkAirportAltitude_ft);
    lf_repaint();
    return g_stands.empty() ? "no stands found" : "";
}

}  // namespace

std::string gf_learnedFileKeptText() {
    if (!g_parkAirportLearnedUnreadable || g_parkAirportFilePath.empty()) return {};
    return lf_learnedFileKeptText(lf_learnedApfPath(g_parkAirportFilePath));
}

void lf_numberAndLinkStands(StandList& stands) {
    std::uint32_t number = 0;
    for (Stand& stand : stands) {
        stand.number = ++number;
        stand.adjacentStands.clear();
    }
    for (Stand& a : stands) {
        for (const Stand& b : stands) {
            if (a.number == b.number) continue;
            const double distance_nm = core::gf_distanceNm({a.latitude, a.longitude}, {b.latitude, b.longitude});
            if (a.radius_nm + b.radius_nm > 1.1 * distance_nm) a.adjacentStands.push_back(b.number);
        }
        a.adjacentStands.shrink_to_fit();
    }
}

std::string gf_readApf(const std::filesystem::path& path, QualityFactors& quality) {
    try {
        return lf_readApf(path, quality);
    } catch (const nwk::UserErrorException& e) {
        // A file without altitude or with a repeated stand id ends this park airport only:
        // the traffic goes on.
        core::g_logger.logError(e.what());
        return e.what();
    } catch (const std::exception& e) {
        return fmt::format("exception in readApf: {}", e.what());
    }
}

}  // namespace airports
