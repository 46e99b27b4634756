#pragma once
// Every setting and command button of the program, each one global object holding its
// default from before main() on. The keys are the names in parameters.xml and in the
// log's "{}={}" lines. Row = pixel y of the control's row in the main window.
#include <array>

#include "core/parameters.h"

namespace core {

// Option check boxes.
extern CheckBoxParameter MSFS_2020;  // on = "MSFS 2020", off = "MSFS 2024"
extern CheckBoxParameter SCAN_LIVERIES;
extern CheckBoxParameter LIG_AUTOMATIC;
extern CheckBoxParameter LIG_PRIORITIZE;
extern CheckBoxParameter SUPPRESS_STUB;
extern CheckBoxParameter LOG;
extern CheckBoxParameter ALWAYS_ON_TOP;
extern CheckBoxParameter SCAN_AIRPORTS;
extern CheckBoxParameter AFG_AUTOMATIC;
extern CheckBoxParameter NAV_LIGHTS_WHILE_PARKED;
extern CheckBoxParameter LEARN_SOFT;
extern CheckBoxParameter LIGHT_AIRCRAFT;
extern CheckBoxParameter HELICOPTERS;
extern CheckBoxParameter HIGH_PERF_AIRCRAFT;
extern CheckBoxParameter GUID_CHANGES;
extern CheckBoxParameter AUTO_RANGE;
extern CheckBoxParameter SIM_TIME;
extern CheckBoxParameter COLLISION_USER_GND;
extern CheckBoxParameter COLLISION_USER_AIR;
extern CheckBoxParameter COLLISION_LIVE_PARKED_GND;
extern CheckBoxParameter KEEP_SIM_TIME_PAR;
extern CheckBoxParameter PARK_FAKE;
extern CheckBoxParameter WEEK;
extern CheckBoxParameter PARK_SOFT;
extern CheckBoxParameter INITIAL_LOAD_ONLY;
extern CheckBoxParameter RT_PARKTRAFFIC_ONLY;

// Integer and float edit fields.
extern IntFieldParameter MATCHING_DEPTH;
extern IntFieldParameter LATERAL_RANGE;  // traffic query radius, nm
extern IntFieldParameter MAX_LIVE;
extern IntFieldParameter TIME_SHIFT_HOURS;
extern IntFieldParameter TIME_SHIFT_DAYS;
extern IntFieldParameter AIRPORT_RANGE;   // nm
extern IntFieldParameter AIRPORT_HEIGHT;  // ft above ground
extern IntFieldParameter TIME_SHIFT_MINS;
extern IntFieldParameter parking_percentage;  // never read from parameters.xml
extern IntFieldParameter MAX_FIT;             // half-hour slots
extern FloatFieldParameter MAX_FIT_FL;        // hours; MAX_FIT * 0.5 + 0.5, never read from the file

// Text edit fields.
extern StringFieldParameter MSFS_INSTALL_PATH;
extern StringFieldParameter MSFS_2024_INSTALL_PATH;
extern StringFieldParameter BLOCK_CALLSIGN;
extern StringFieldParameter CALLSIGN_2_OBJECTID;  // current run only, never saved

// Integers without a control.
extern IntParameter CUSTOM_PARKING_PERCENTAGE;  // -1 = none
extern IntParameter LAST_EPOCH_TIME;            // seconds since 1970
extern IntParameter MAIN_WINDOW_X;
extern IntParameter MAIN_WINDOW_Y;

// Texts without a control.
extern StringParameter PROGRAM_VERSION;  // empty = first run
extern StringParameter PROGRAM_INSTALL_PATH;
extern StringParameter DATA_CHECKED_AT_DATE;
extern StringParameter ARCHIVE_VERSION;
extern StringParameter DBASE_VERSION;
extern StringParameter AIG_VERSION;
inline constexpr int kFolderParameterCount = 10;
extern std::array<StringParameter, kFolderParameterCount> lfolder;  // keys "lfolder0" .. "lfolder9"
extern std::array<StringParameter, kFolderParameterCount> afolder;  // keys "afolder0" .. "afolder9"

// Command buttons (caption = key; no value, never stored).
extern CommandButton CHECK_VERSION_BUTTON;  // "Check version"
extern CommandButton UNBLOCK_BUTTON;        // "Unblock"
extern CommandButton FLUSH_STATIC_BUTTON;   // "Flush static"
extern CommandButton REREAD_BUTTON;         // "Re-read"

}  // namespace core
