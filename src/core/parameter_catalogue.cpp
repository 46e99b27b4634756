/*
 * Defines the global objects that hold the settings, and the command buttons. An entry here gives
 * a setting its key, default, limits and place, but does not make it part of the stored set: the
 * startup load goes through the lists built by gf_makeParameterRegistry, so a new setting has to
 * be entered there too. Control ids are also compared with command ids, as in
 * gf_toggleCheckBoxParameter, and must therefore differ from one another.
 */
#include "core/parameter_catalogue.h"

namespace core {

// Key, default, control id, row. Rows are 28 pixels apart; controls on one row share the number
// and get their x from the creating call.
CheckBoxParameter MSFS_2020{"MSFS_2020", true, 32790, 119};
CheckBoxParameter SCAN_LIVERIES{"SCAN_LIVERIES", true, 32797, 175};
CheckBoxParameter LIG_AUTOMATIC{"LIG_AUTOMATIC", true, 32798, 175};
CheckBoxParameter LIG_PRIORITIZE{"LIG_PRIORITIZE", false, 32799, 175};
CheckBoxParameter SUPPRESS_STUB{"SUPPRESS_STUB", true, 32800, 175};
CheckBoxParameter LOG{"LOG", true, 32779, 175};
CheckBoxParameter ALWAYS_ON_TOP{"ALWAYS_ON_TOP", false, 32771, 175};
CheckBoxParameter SCAN_AIRPORTS{"SCAN_AIRPORTS", true, 32802, 203};
CheckBoxParameter AFG_AUTOMATIC{"AFG_AUTOMATIC", true, 32803, 203};
CheckBoxParameter NAV_LIGHTS_WHILE_PARKED{"NAV_LIGHTS_WHILE_PARKED", true, 32778, 203};
CheckBoxParameter LEARN_SOFT{"LEARN_SOFT", true, 32777, 203};
CheckBoxParameter LIGHT_AIRCRAFT{"LIGHT_AIRCRAFT", true, 32809, 231};
CheckBoxParameter HELICOPTERS{"HELICOPTERS", true, 32810, 231};
CheckBoxParameter HIGH_PERF_AIRCRAFT{"HIGH_PERF_AIRCRAFT", true, 32811, 231};
CheckBoxParameter GUID_CHANGES{"GUID_CHANGES", true, 32773, 231};
CheckBoxParameter AUTO_RANGE{"AUTO_RANGE", true, 32819, 259};
CheckBoxParameter SIM_TIME{"SIM_TIME", false, 32861, 287};
CheckBoxParameter COLLISION_USER_GND{"COLLISION_USER_GND", true, 32834, 315};
CheckBoxParameter COLLISION_USER_AIR{"COLLISION_USER_AIR", true, 32833, 315};
CheckBoxParameter COLLISION_LIVE_PARKED_GND{"COLLISION_LIVE_PARKED_GND", false, 32835, 315};
CheckBoxParameter KEEP_SIM_TIME_PAR{"KEEP_SIM_TIME_PAR", false, 32862, 343};
CheckBoxParameter PARK_FAKE{"PARK_FAKE", false, 32856, 371};
CheckBoxParameter WEEK{"WEEK", false, 32852, 371};
CheckBoxParameter PARK_SOFT{"PARK_SOFT", true, 32850, 371};
CheckBoxParameter INITIAL_LOAD_ONLY{"INITIAL_LOAD_ONLY", false, 32849, 371};
CheckBoxParameter RT_PARKTRAFFIC_ONLY{"RT_PARKTRAFFIC_ONLY", false, 32854, 371};

// Key, default, lowest, highest, control id, row: MATCHING_DEPTH starts at 4 and ranges from 1 to
// 4.
IntFieldParameter MATCHING_DEPTH{"MATCHING_DEPTH", 4, 1, 4, 32808, 231};
// The default of 40 matches the starting values of g_rtRangeNm and g_rtRangeMetres, so change them
// together.
IntFieldParameter LATERAL_RANGE{"LATERAL_RANGE", 40, 2, 100, 32818, 259};
IntFieldParameter MAX_LIVE{"MAX_LIVE", 300, 6, 300, 32820, 259};
IntFieldParameter TIME_SHIFT_HOURS{"TIME_SHIFT_HOURS", 0, 0, 23, 32859, 287};
IntFieldParameter TIME_SHIFT_DAYS{"TIME_SHIFT_DAYS", 0, 0, 28, 32858, 315};
IntFieldParameter AIRPORT_RANGE{"AIRPORT_RANGE", 20, 8, 30, 32839, 343};
IntFieldParameter AIRPORT_HEIGHT{"AIRPORT_HEIGHT", 18000, 2000, 45000, 32840, 343};
IntFieldParameter TIME_SHIFT_MINS{"TIME_SHIFT_MINS", 0, 0, 59, 32860, 343};
IntFieldParameter parking_percentage{"parking_percentage", 30, 0, 100, 32848, 371};
IntFieldParameter MAX_FIT{"MAX_FIT", 47, 0, 47, 32851, 371};
// The limits follow from the 0 to 47 slots of MAX_FIT: 0 * 0.5 + 0.5 = 0.5 and 47 * 0.5 + 0.5 =
// 24.
FloatFieldParameter MAX_FIT_FL{"MAX_FIT_FL", 24.0F, 0.5F, 24.0F, 32853, 371};

StringFieldParameter MSFS_INSTALL_PATH{"MSFS_INSTALL_PATH", "", 32788, 119};
StringFieldParameter MSFS_2024_INSTALL_PATH{"MSFS_2024_INSTALL_PATH", "", 32789, 147};
StringFieldParameter BLOCK_CALLSIGN{"BLOCK_CALLSIGN", "", 32828, 287};
StringFieldParameter CALLSIGN_2_OBJECTID{"CALLSIGN_2_OBJECTID", "", 32774, 287};

// The lowest value lies just below the percentages, so that -1 can mean none while 0 stays a real
// choice.
IntParameter CUSTOM_PARKING_PERCENTAGE{"CUSTOM_PARKING_PERCENTAGE", -1, -1, 100};
// The upper limit is the largest signed 32-bit number, which seconds since 1970 reach in January
// 2038.
IntParameter LAST_EPOCH_TIME{"LAST_EPOCH_TIME", 0, 0, 2147483647};
// Negative positions are allowed, as a monitor to the left of or above the main one has them.
IntParameter MAIN_WINDOW_X{"MAIN_WINDOW_X", 400, -30000, 30000};
IntParameter MAIN_WINDOW_Y{"MAIN_WINDOW_Y", 20, -30000, 30000};

StringParameter PROGRAM_VERSION{"PROGRAM_VERSION", ""};
StringParameter PROGRAM_INSTALL_PATH{"PROGRAM_INSTALL_PATH", ""};
StringParameter DATA_CHECKED_AT_DATE{"DATA_CHECKED_AT_DATE", ""};
StringParameter ARCHIVE_VERSION{"ARCHIVE_VERSION", ""};
StringParameter DBASE_VERSION{"DBASE_VERSION", ""};
StringParameter AIG_VERSION{"AIG_VERSION", ""};

// The outer braces belong to the array, the inner ones to its elements. The number of entries has
// to agree with kFolderParameterCount.
std::array<StringParameter, kFolderParameterCount> lfolder{{
    {"lfolder0", ""}, {"lfolder1", ""}, {"lfolder2", ""}, {"lfolder3", ""}, {"lfolder4", ""},
    {"lfolder5", ""}, {"lfolder6", ""}, {"lfolder7", ""}, {"lfolder8", ""}, {"lfolder9", ""},
}};
std::array<StringParameter, kFolderParameterCount> afolder{{
    {"afolder0", ""}, {"afolder1", ""}, {"afolder2", ""}, {"afolder3", ""}, {"afolder4", ""},
    {"afolder5", ""}, {"afolder6", ""}, {"afolder7", ""}, {"afolder8", ""}, {"afolder9", ""},
}};

// Button rows lie 2 pixels above those of the edit fields beside them, because a button is 20 high
// and a field 16: 257 to 277 and 259 to 275 share the middle 267.
CommandButton CHECK_VERSION_BUTTON{"Check version", 32780, 257};
CommandButton UNBLOCK_BUTTON{"Unblock", 32829, 285};
CommandButton FLUSH_STATIC_BUTTON{"Flush static", 32855, 369};
CommandButton REREAD_BUTTON{"Re-read", 32838, 369};

}  // namespace core
