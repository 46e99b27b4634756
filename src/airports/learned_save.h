#pragma once
// Saving what was learned at the park airport into its learned parking file: the stand
// options, radius and cargo corrections, manual stands and the settings in force.
#include <filesystem>
#include <string>

namespace airports {

// Writes the park airport's learned file where the next load of the same parking file reads
// it, and reports the result on the status line. Never throws: a failure is reported as
// "... saving ... did not succeed". Clears the update count and the settings-changed flag.
void gf_saveLearnedApf();

// The learned folder that the publisher names: "stock", "simaddon", else thirdparty/<publisher>.
std::filesystem::path lf_learnedFolderOfPublisher(const std::string& publisher);

}  // namespace airports
