#pragma once
// Helpers of the catalogue tests: the log captured into a temporary file, and stored
// dbase.xml files written from readable sources.
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "catalogue/dbase_scrambler.h"
#include "core/log.h"
#include "support/temp_folder.h"

namespace cattest {

// Opens the process log on a temporary file for the life of the object.
class LogCapture {
public:
    LogCapture() { core::g_logger.open(folder_ / "Log.txt"); }
    ~LogCapture() { core::g_logger.close(); }
    std::string text() {
        core::g_logger.flush();
        return testsupport::readText(folder_ / "Log.txt");
    }

private:
    testsupport::TempFolder folder_;
};

inline std::string fixturePath(std::string_view name) { return std::string(VURN_FIXTURES) + "/catalogue/" + std::string(name); }

// Writes the stored form of a readable dbase source.
inline void writeStoredDbase(const std::filesystem::path& file, std::string_view plainSource) {
    std::mt19937 engine(5);
    testsupport::writeFile(file, catalogue::gf_scrambleDbaseSourceText(plainSource, engine));
}

// The sections every dbase.xml must have, with the given extra text appended.
inline std::string minimalDbaseSource(std::string_view extra = {}) {
    return std::string(R"(<aircrafts><aircraft types="A320,B738,C172,B744,C56X,EC35,F16"/></aircrafts>
<high_performance><hpf types="F16"/></high_performance>
<heavy><hvy types="B744"/></heavy>
<large><lar types="A320,B738"/></large>
<buzjet><bzj types="C56X"/></buzjet>
<rotorcraft><rot types="EC35"/></rotorcraft>
<cargo_types><cargo_type types="B744"/></cargo_types>
<ICAO_airlines><ICAO codes="KLM,DLH"/></ICAO_airlines>
<cargo_operators><ICAO codes="CLX"/></cargo_operators>
)") + std::string(extra);
}

}  // namespace cattest
