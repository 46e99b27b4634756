#pragma once
// The start-up thread: checks, folders, settings, daily data checks, scans, then the orchestrator.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/version.h"

namespace core {

void lf_startUpVurn();
void lf_initStartUp();
void lf_migrateOnVersionUpdate();
// Every missing folder of the working tree, parents first.
void lf_createDataFolders();
void lf_createRtCredentialTemplate();

// Daily checks, in start-up order around the once-per-process catalogue read:
// the aircraft database when the day changed or its file is missing ...
void lf_updateDbaseIfDue(std::string_view todayMarker);
// ... then the registration codes, the airport archive and (on a new day) the program update.
void lf_runDailyUpdates(std::string_view todayMarker);

enum class VersionChange { FirstRun, NotNewer, Update };

// How the stored PROGRAM_VERSION relates to the program's own version.
VersionChange gf_classifyVersionChange(std::string_view storedText, std::string_view defaultText,
                                       const Version& own);

// "{} second{} since last run" / "{} minute{} and {} second{} since last run";
// nothing from 364 days on.
std::optional<std::string> gf_sinceLastRunText(std::int64_t elapsed_s);

// Seconds to hold so that two visits to the traffic service are 2 seconds apart:
// only for 0 <= elapsed < 2 (a last run in the future holds nothing).
int gf_holdSeconds(std::int64_t elapsed_s);

}  // namespace core
