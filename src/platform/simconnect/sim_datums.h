#pragma once
// Reading and writing simulation variables of an object by their datum names, as the data
// definitions of a connection list them. Names match case-insensitively.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/simconnect/sim_world.h"

namespace platform {

struct Datum {
    std::string name;  // upper case
    std::string unit;  // lower case, empty when none
    SIMCONNECT_DATATYPE type = SIMCONNECT_DATATYPE_FLOAT64;
};

// What a datum needs from the world beside the object itself.
struct DatumContext {
    double groundElevation_ft = 0;
    ZuluTime zulu;
};

bool gf_isKnownDatum(const std::string& upperName);

// Bytes of a datum type; nullopt for the variable-length string.
std::optional<std::size_t> gf_datumSize(SIMCONNECT_DATATYPE type);

// The fixed size of a definition (a variable-length string counts as 0).
std::size_t gf_definitionSize(const std::vector<Datum>& definition);

// Appends the datum's value of the object in the datum's type and unit.
void gf_appendDatum(std::vector<std::byte>& out, const Datum& datum, const SimObjectState& object,
                    const DatumContext& context);

// Sets the datum's value on the object from its bytes (of gf_datumSize). Read-only datums are ignored.
void gf_applyDatum(SimObjectState& object, const Datum& datum, std::span<const std::byte> bytes);

// On the ground: no higher above the ground than its resting centre of gravity plus one foot.
bool gf_isOnGround(const SimObjectState& object, double groundElevation_ft);

}  // namespace platform
