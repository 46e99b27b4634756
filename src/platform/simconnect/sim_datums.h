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

// A simulation variable the simulated simulator knows (sim_datums.cpp).
struct SimVariable;

struct Datum {
    std::string name;  // upper case
    std::string unit;  // lower case, empty when none
    SIMCONNECT_DATATYPE type = SIMCONNECT_DATATYPE_FLOAT64;
    // Found once when the datum is defined (gf_makeDatum): the variable and the factor from its
    // unit to the datum's. Looked up by name for every datum of every update, it cost a tenth of
    // the time of a scenario's run.
    const SimVariable* variable = nullptr;
    double factor = 1.0;
};

// The datum of a known variable's name (upper case) in a unit (lower case, empty when none);
// nullopt when the simulator knows no variable of that name.
std::optional<Datum> gf_makeDatum(const std::string& upperName, const std::string& lowerUnit, SIMCONNECT_DATATYPE type);

// What a datum needs from the world beside the object itself.
struct DatumContext {
    double groundElevation_ft = 0;
    ZuluTime zulu;
};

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
