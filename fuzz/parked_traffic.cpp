// Bytes in as the "data" object of a parked-traffic answer: every member through the parser,
// then the ageing and de-duplication. No crash, no undefined behaviour, nothing unbounded.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "feed/parked_traffic.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return 0;
    std::vector<feed::ParkedTrafficRecord> records;
    for (const auto& [key, value] : json.items()) {
        try {
            if (auto record = feed::processParkedLine(key, value, {.airportCode = "EGLL", .reservedStand = "568"})) records.push_back(std::move(*record));
        } catch (const std::exception&) {
            // a dropped member
        }
    }
    feed::lf_ageParkedRecords(records, 1717409700, 47, false);
    feed::lf_ageParkedRecords(records, 1717409700, 47, true);
    return 0;
}
