/*
 * Puts a small airport on disk for a test and resets the global state the loader works on. SetUp
 * clears the globals, installs services that record their calls and writes the archived file; a
 * test may add a learned file with writeLearned, then load() runs the reader and leaves the
 * outcome in g_stands, the g_parkAirport globals and the fixture's fields. The paths handed to the
 * reader are relative while the files are made below folder_, so both meet only as long as that
 * folder is the current one. TearDown takes the services out again before the fixture is
 * destroyed.
 */
#pragma once
// A park airport's parking file and learned file in a working folder of their own: the
// archived EHAM of five stands, the services the loading calls, the parameters of one test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "airports/park_airport.h"
#include "airports/park_airport_reader.h"
#include "airports/park_airport_services.h"
#include "airports/parking_file.h"
#include "airports/stand_checks.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "core/geo.h"
#include "core/meta_info.h"
#include "core/parameter_catalogue.h"
#include "support/parameter_sandbox.h"
#include "support/working_folder.h"

namespace parktest {

namespace fs = std::filesystem;
using airports::AirportParkingFile;
using airports::g_stands;
using airports::HoursBitset;
using airports::QualityFactors;
using airports::Stand;
using airports::StandOption;

inline constexpr double kFtPerMetre = 3.280839895013123;
inline const core::Position kApron{52.3080, 4.7620};

inline Stand lf_standAt(std::string id, double east_m, double radius_m) {
    // The bearing is pi/2 radians, due east, and the distance goes in as feet: the 105 m of A2
    // become about 344.5 ft.
    const core::Position p = core::gf_destinationPoint(kApron, 1.5707963267948966, east_m * kFtPerMetre);
    return Stand(std::move(id), {}, p.lat_deg, p.lon_deg, 0.5, radius_m, false, false, false);
}

inline StandOption lf_option(std::string reg, std::string airline, std::uint32_t day, std::vector<int> slots, bool open = true) {
    StandOption o;
    o.registration = std::move(reg);
    o.airline = std::move(airline);
    o.type = "B738";
    o.day = day;
    // A slot given twice sets the same bit, and an empty list leaves the option without hours.
    for (int s : slots) o.hours.set(static_cast<std::size_t>(s));
    o.open = open;
    return o;
}

// An archived file of EHAM: A1 and A2 105 m apart (radii 40/50: apart), A3 115 m east of A2
// (radii 50/80: linked both ways), a cargo stand and a ramp stand far away.
inline AirportParkingFile lf_archive() {
    AirportParkingFile file;
    file.icao = "EHAM";
    file.airportName = "Amsterdam Schiphol";
    file.publisher = "stock";
    file.altitude = -11;
    // The order counts: tests reach stands by index (0 is A1, 2 is A3), the loader numbers them 1
    // to 5 in this order, and the two flags below rely on C1 and R1 being fourth and fifth.
    file.stands = {lf_standAt("A1", 0, 40), lf_standAt("A2", 105, 50), lf_standAt("A3", 220, 80),
                   lf_standAt("C1", 1000, 30), lf_standAt("R1", 2000, 20)};
    file.stands[3].cargo = true;
    file.stands[4].ramp = true;
    return file;
}

inline const fs::path kArchivePath = "airports/archive/stock/EHAM.xml";
inline const fs::path kLearnedPath = "airports/learned/stock/EHAM.xml";

// Writes the archived file, with one archived option on A2 (the writer of generated files
// writes none).
inline bool lf_writeArchive(const AirportParkingFile& file) {
    if (!airports::gf_writeApf(file, kArchivePath, false)) return false;
    pugi::xml_document document;
    if (!document.load_file(kArchivePath.c_str())) return false;
    // Without an A2 in the file this is a null node, on which pugixml's append calls do nothing,
    // so the function would still return true with no option added.
    pugi::xml_node a2 = document.child("parkpositions").find_child_by_attribute("parkpos", "id", "A2");
    pugi::xml_node opt = a2.append_child("opt");
    // The first pair is spelled out because it fixes the element type; the other braces are
    // converted to it.
    for (const auto& [name, value] : {std::pair{"reg", "PH-XXA"}, {"airl", "KLM"}, {"type", "B738"}, {"day", "1"}, {"hh", "10"}})
        opt.append_attribute(name).set_value(value);
    return document.save_file(kArchivePath.c_str());
}

class ParkAirportLoading : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue::gf_clearDbase();
        g_stands.clear();
        airports::g_parkAirportCode = "EHAM";
        airports::g_parkAirportActive = false;
        airports::g_parkAirportHandmade = false;
        airports::g_parkAirportUpdateCount = 0;
        airports::g_parkAirportSettingsChanged = false;
        airports::g_parkAirportFilePath.clear();
        airports::ParkAirportServices services;
        // The callbacks hold this and so must not outlive the fixture; TearDown replaces them with
        // an empty set.
        services.setParkAirportElevation = [this](double ft) { elevation_ = ft; };
        services.setQueryRange = [this](std::int32_t nm) {
            // The range is kept here as requested while the parameter gets it clamped, so a test
            // can tell the two apart.
            queryRange_ = nm;
            core::LATERAL_RANGE.setValue(core::LATERAL_RANGE.clamp(nm));
        };
        services.computeQueryRange = [this] { ++computed_; };
        airports::gf_setParkAirportServices(std::move(services));
        fs::create_directories(folder_ / "airports/archive/stock");
        fs::create_directories(folder_ / "airports/learned/stock");
        // A fatal failure here keeps googletest from running the test body.
        ASSERT_TRUE(lf_writeArchive(lf_archive()));
    }
    void TearDown() override {
        g_stands.clear();
        airports::g_parkAirportCode.clear();
        airports::g_parkAirportActive = false;
        airports::g_parkAirportHandmade = false;
        airports::gf_setParkAirportServices({});
        catalogue::gf_clearDbase();
    }

    // Starts from an empty list, so a second load in one test does not begin with the stands of
    // the first. Returns the reader's message, empty on success.
    std::string load() {
        g_stands.clear();
        QualityFactors quality;
        std::string result = airports::gf_readApf(kArchivePath, quality);
        quality_ = quality;
        return result;
    }
    // Gives nullptr for an unknown id and the first stand for a repeated one. The pointer leads
    // into g_stands and must not be used after the next load().
    const Stand* stand(const std::string& id) const {
        for (const Stand& s : g_stands)
            if (s.id == id) return &s;
        return nullptr;
    }
    // A learned file: meta, the given parameters and parkpositions.
    void writeLearned(const std::string& parameters, const std::string& parkpositions) {
        pugi::xml_document document;
        core::gf_writeMetaInfo(document);
        const std::string text = "<parameters><parameter name=\"airport_name\" value=\"Amsterdam Schiphol\"/>" +
                                 parameters + "</parameters><parkpositions>" + parkpositions + "</parkpositions>";
        pugi::xml_document rest;
        // An ASSERT in a helper returns from the helper only, so the test goes on after a failure
        // here.
        ASSERT_TRUE(rest.load_string(text.c_str()));
        // The pieces go to the top level beside the meta header, as these files have several
        // top-level elements and no single root.
        for (const pugi::xml_node node : rest.children()) document.append_copy(node);
        ASSERT_TRUE(document.save_file(kLearnedPath.c_str()));
    }

    testsupport::ParameterSandbox parameters_;
    testsupport::WorkingFolder folder_;
    QualityFactors quality_;
    double elevation_ = 0.0;
    // Stays -1 until setQueryRange is called.
    std::int32_t queryRange_ = -1;
    int computed_ = 0;
};

}  // namespace parktest
