/*
 * Turns named simulation variables of an object into the packed bytes of a SimConnect data block
 * and back. gf_makeDatum looks a name up once in a static table and keeps a pointer to the entry
 * plus a unit factor. gf_appendDatum then reads through that pointer and multiplies by the factor,
 * while gf_applyDatum decodes the bytes and divides by it. Both go by the datum's type, and
 * gf_datumSize gives the slot widths that the definition size and the text padding rely on.
 */
#include "platform/simconnect/sim_datums.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <variant>

namespace platform {
namespace {

using Value = std::variant<double, std::int64_t, std::string>;

// The unit a variable is kept in, so that a request in another unit can be converted.
enum class NativeUnit { None, Degrees, Radians, Feet };

}  // namespace

// Lies outside the unnamed namespace because the header declares it and Datum points to it.
struct SimVariable {
    NativeUnit unit;
    std::function<Value(const SimObjectState&, const DatumContext&)> read;
    std::function<void(SimObjectState&, double)> write;  // empty: read-only
};

namespace {

using Variable = SimVariable;

constexpr double kFeetPerMetre = 3.280839895013123;

// Measured from the object's own altitude point, not its wheels: 364 ft over ground at 356 ft
// gives 8, even when parked.
double agl_ft(const SimObjectState& o, const DatumContext& c) { return o.alt_ft - c.groundElevation_ft; }

// Built on the first call and constant afterwards, so the address of an entry stays valid for
// every Datum that holds it. Keys are matched exactly, which is why callers must pass upper case.
const std::map<std::string, Variable>& variables() {
    // The unit column drives conversion, not the name: pitch, bank and heading are kept in radians
    // although their names say DEGREES. A variable with unit None is passed on unconverted
    // whatever unit is asked for.
    static const std::map<std::string, Variable> table = {
        {"PLANE LATITUDE", {NativeUnit::Degrees, [](auto& o, auto&) { return Value{o.lat_deg}; },
                            [](auto& o, double v) { o.lat_deg = v; }}},
        {"PLANE LONGITUDE", {NativeUnit::Degrees, [](auto& o, auto&) { return Value{o.lon_deg}; },
                             [](auto& o, double v) { o.lon_deg = v; }}},
        {"PLANE PITCH DEGREES", {NativeUnit::Radians, [](auto& o, auto&) { return Value{o.pitch_rad}; },
                                 [](auto& o, double v) { o.pitch_rad = v; }}},
        {"PLANE BANK DEGREES", {NativeUnit::Radians, [](auto& o, auto&) { return Value{o.bank_rad}; },
                                [](auto& o, double v) { o.bank_rad = v; }}},
        {"PLANE HEADING DEGREES TRUE", {NativeUnit::Radians, [](auto& o, auto&) { return Value{o.heading_rad}; },
                                        [](auto& o, double v) { o.heading_rad = v; }}},
        {"PLANE ALTITUDE", {NativeUnit::Feet, [](auto& o, auto&) { return Value{o.alt_ft}; },
                            [](auto& o, double v) { o.alt_ft = v; }}},
        {"PLANE ALT ABOVE GROUND", {NativeUnit::Feet, [](auto& o, auto& c) { return Value{agl_ft(o, c)}; }, {}}},
        {"GROUND ALTITUDE", {NativeUnit::Feet, [](auto&, auto& c) { return Value{c.groundElevation_ft}; }, {}}},
        {"GROUND VELOCITY", {NativeUnit::None, [](auto& o, auto&) { return Value{o.groundSpeed_kt}; }, {}}},
        {"VERTICAL SPEED", {NativeUnit::None, [](auto& o, auto&) { return Value{o.verticalSpeed_fps}; },
                            [](auto& o, double v) { o.verticalSpeed_fps = v; }}},
        {"AIRSPEED TRUE", {NativeUnit::None, [](auto& o, auto&) { return Value{o.airspeed_kt}; },
                           [](auto& o, double v) { o.airspeed_kt = v; }}},
        {"SIM ON GROUND",
         {NativeUnit::None,
          [](auto& o, auto& c) { return Value{std::int64_t{gf_isOnGround(o, c.groundElevation_ft) ? 1 : 0}}; }, {}}},
        {"ZULU TIME", {NativeUnit::None, [](auto&, auto& c) { return Value{c.zulu.secondsOfDay}; }, {}}},
        {"ZULU DAY OF YEAR",
         {NativeUnit::None, [](auto&, auto& c) { return Value{std::int64_t{c.zulu.dayOfYear}}; }, {}}},
        {"ZULU YEAR", {NativeUnit::None, [](auto&, auto& c) { return Value{std::int64_t{c.zulu.year}}; }, {}}},
        {"LIGHT STATES", {NativeUnit::None, [](auto& o, auto&) { return Value{o.lightMask}; }, {}}},
        {"ATC ID", {NativeUnit::None, [](auto& o, auto&) { return Value{o.atcId}; }, {}}},
        {"ATC MODEL", {NativeUnit::None, [](auto& o, auto&) { return Value{o.atcModel}; }, {}}},
        {"TITLE", {NativeUnit::None, [](auto& o, auto&) { return Value{o.title}; }, {}}},
        {"STATIC CG TO GROUND", {NativeUnit::Feet, [](auto& o, auto&) { return Value{o.staticCg_ft}; }, {}}},
        {"STATIC PITCH", {NativeUnit::Radians, [](auto& o, auto&) { return Value{o.staticPitch_rad}; }, {}}},
        {"SPOILERS HANDLE POSITION", {NativeUnit::None, [](auto& o, auto&) { return Value{o.spoilersHandle_pct}; },
                                      [](auto& o, double v) { o.spoilersHandle_pct = v; }}},
        {"GENERAL ENG THROTTLE LEVER POSITION:1",
         {NativeUnit::None, [](auto& o, auto&) { return Value{o.throttle1_pct}; },
          [](auto& o, double v) { o.throttle1_pct = v; }}},
        {"GENERAL ENG THROTTLE LEVER POSITION:2",
         {NativeUnit::None, [](auto& o, auto&) { return Value{o.throttle2_pct}; },
          [](auto& o, double v) { o.throttle2_pct = v; }}},
    };
    return table;
}

// Starting rfind at position 0 lets it match only at the beginning, so the rest of the text is not
// searched.
bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Factor from the native unit to the requested one.
double unitFactor(NativeUnit native, const std::string& unit) {
    // A prefix test accepts both "radian" and "radians". The unit must already be lower case.
    const bool wantsRadians = startsWith(unit, "radian");
    const bool wantsDegrees = startsWith(unit, "degree");
    const double degPerRad = 180.0 / std::numbers::pi;
    // A unit that is empty or not recognised gives 1.0, so the value goes out in its native unit.
    // A heading of 1.5708 rad asked for in degrees is multiplied by 57.2958 and becomes 90; 364 ft
    // in meters becomes about 110.9.
    switch (native) {
        case NativeUnit::Degrees: return wantsRadians ? 1.0 / degPerRad : 1.0;
        case NativeUnit::Radians: return wantsDegrees ? degPerRad : 1.0;
        case NativeUnit::Feet: return startsWith(unit, "meter") || startsWith(unit, "metre") ? 1.0 / kFeetPerMetre : 1.0;
        case NativeUnit::None: return 1.0;
    }
    return 1.0;
}

// Text counts as 0, so a string variable requested as a number is still sent with a full-width
// slot. An integer beyond 2^53 can lose its low bits here.
double asDouble(const Value& v) {
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return 0.0;
}

// Appends the value in the host's byte order and without alignment padding, so consecutive datums
// lie back to back. T must be trivially copyable.
template <typename T>
void appendRaw(std::vector<std::byte>& out, T value) {
    const auto* p = reinterpret_cast<const std::byte*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Copies instead of casting the pointer, because packed bytes need not be aligned for T. If fewer
// bytes arrive than T holds, the remaining ones stay zero; surplus bytes are ignored.
template <typename T>
T readRaw(std::span<const std::byte> bytes) {
    T value{};
    std::memcpy(&value, bytes.data(), std::min(sizeof(T), bytes.size()));
    return value;
}

}  // namespace

std::optional<Datum> gf_makeDatum(const std::string& upperName, const std::string& lowerUnit, SIMCONNECT_DATATYPE type) {
    const auto it = variables().find(upperName);
    if (it == variables().end()) return std::nullopt;
    // An unknown unit does not fail the lookup, only an unknown name does. The factor always runs
    // from native to requested unit, and gf_applyDatum depends on it being non-zero.
    return Datum{upperName, lowerUnit, type, &it->second, unitFactor(it->second.unit, lowerUnit)};
}

std::optional<std::size_t> gf_datumSize(SIMCONNECT_DATATYPE type) {
    switch (type) {
        case SIMCONNECT_DATATYPE_INT32:
        case SIMCONNECT_DATATYPE_FLOAT32: return 4;
        case SIMCONNECT_DATATYPE_INT64:
        case SIMCONNECT_DATATYPE_FLOAT64:
        case SIMCONNECT_DATATYPE_STRING8: return 8;
        case SIMCONNECT_DATATYPE_STRING32: return 32;
        case SIMCONNECT_DATATYPE_STRING64: return 64;
        case SIMCONNECT_DATATYPE_STRING128: return 128;
        case SIMCONNECT_DATATYPE_STRING256: return 256;
        case SIMCONNECT_DATATYPE_STRING260: return 260;
        // The length depends on the value, so gf_appendDatum works it out for each write.
        case SIMCONNECT_DATATYPE_STRINGV:
        case SIMCONNECT_DATATYPE_INVALID: return std::nullopt;
    }
    return std::nullopt;
}

// FLOAT64, INT32 and STRING32 together give 8 + 4 + 32 = 44. With a variable-length string the sum
// is only a lower bound of what gf_appendDatum writes.
std::size_t gf_definitionSize(const std::vector<Datum>& definition) {
    std::size_t size = 0;
    for (const auto& d : definition) size += gf_datumSize(d.type).value_or(0);
    return size;
}

void gf_appendDatum(std::vector<std::byte>& out, const Datum& datum, const SimObjectState& object,
                    const DatumContext& context) {
    // A datum that was not resolved by gf_makeDatum reads as 0, so it still fills its slot and
    // later datums keep their offsets.
    const Value value = datum.variable ? datum.variable->read(object, context) : Value{0.0};
    const double factor = datum.factor;
    switch (datum.type) {
        case SIMCONNECT_DATATYPE_FLOAT64: appendRaw(out, asDouble(value) * factor); return;
        case SIMCONNECT_DATATYPE_FLOAT32: appendRaw(out, static_cast<float>(asDouble(value) * factor)); return;
        // The conversion comes before the cast, which drops the fraction: 1.57 rad in degrees is
        // 89.95 and is sent as 89.
        case SIMCONNECT_DATATYPE_INT64: appendRaw(out, static_cast<std::int64_t>(asDouble(value) * factor)); return;
        case SIMCONNECT_DATATYPE_INT32: appendRaw(out, static_cast<std::int32_t>(asDouble(value) * factor)); return;
        default: break;
    }
    // A numeric variable requested as text is sent as an empty string. The local empty string must
    // outlive the reference s.
    const std::string* text = std::get_if<std::string>(&value);
    const std::string empty;
    const std::string& s = text ? *text : empty;
    // Three characters take 4 bytes, four take 8 because the terminator needs room, and an empty
    // text takes 4.
    if (datum.type == SIMCONNECT_DATATYPE_STRINGV) {
        // Zero-terminated, padded to whole 4-byte units.
        const std::size_t size = (s.size() + 1 + 3) / 4 * 4;
        // An index is kept rather than a pointer, since resize can move the storage.
        const std::size_t start = out.size();
        out.resize(start + size, std::byte{0});
        std::memcpy(out.data() + start, s.data(), s.size());
        return;
    }
    const std::size_t size = gf_datumSize(datum.type).value_or(0);
    const std::size_t start = out.size();
    out.resize(start + size, std::byte{0});
    // Copying at most size - 1 characters leaves the last byte zero, so STRING8 carries up to 7
    // characters and cuts longer text. The check for 0 keeps the unsigned size - 1 from wrapping
    // for a type without a size.
    if (size > 0) std::memcpy(out.data() + start, s.data(), std::min(s.size(), size - 1));
}

// The inverse of gf_appendDatum for numbers. Datums with no variable or no writer leave the object
// unchanged.
void gf_applyDatum(SimObjectState& object, const Datum& datum, std::span<const std::byte> bytes) {
    if (!datum.variable || !datum.variable->write) return;
    double value = 0;
    switch (datum.type) {
        case SIMCONNECT_DATATYPE_FLOAT64: value = readRaw<double>(bytes); break;
        case SIMCONNECT_DATATYPE_FLOAT32: value = readRaw<float>(bytes); break;
        case SIMCONNECT_DATATYPE_INT64: value = static_cast<double>(readRaw<std::int64_t>(bytes)); break;
        case SIMCONNECT_DATATYPE_INT32: value = readRaw<std::int32_t>(bytes); break;
        // Writers take a double, so text types cannot be set.
        default: return;
    }
    // Dividing undoes the factor: 90 degrees / 57.2958 stores 1.5708 rad.
    datum.variable->write(object, value / datum.factor);
}

// The limit itself counts as on the ground, and so does an object below the terrain. With a
// resting height of 7 ft over ground at 356 ft, 364 ft is on the ground and 365 ft is not.
bool gf_isOnGround(const SimObjectState& object, double groundElevation_ft) {
    return object.alt_ft - groundElevation_ft <= object.staticCg_ft + 1.0;
}

SimGeneration gf_msfs2020Generation() { return {"KittyHawk", 11, 0, 282174, 999}; }
SimGeneration gf_msfs2024Generation() { return {"SunRise", 12, 1, 282174, 999}; }

}  // namespace platform
