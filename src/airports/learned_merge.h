#pragma once
// Merging an airport's learned parking file (written when the park airport ends) over the
// stands just read from its parking file: the stored settings come back, a handmade file
// replaces the stands, else the learned options, radius and cargo corrections and manual
// stands are added.
#include <filesystem>
#include <string_view>

#include <pugixml.hpp>

#include "airports/stand_list.h"

namespace airports {

// Merges the learned file into the stands; sets handmade when the file is a handmade one.
// Reports through the log and the status line; never throws. False when the file could not
// be read whole (it does not parse, fails the meta check, repeats a stand id, has a parkpos
// the merge skips: a manual stand whose id is taken or that lacks its position, a learned
// stand the parking file no longer has): the stands and the settings are then left as they
// were, and the caller never writes the file over.
bool lf_readLearned(const std::filesystem::path& path, StandList& stands, bool& handmade);

// The same for a learned file already loaded (path: the file's, for the log lines).
bool gf_readLearnedDocument(const pugi::xml_document& document, const std::filesystem::path& path, StandList& stands,
                            bool& handmade);

// The stand part of the merge alone (learned radius and cargo corrections, manual stands added):
// for the demo's park map, which draws the stands as the program has them.
void gf_mergeLearnedStands(const pugi::xml_document& document, const std::filesystem::path& path, StandList& stands);

// Applies one learned parkpos to the stand when the ids match; false when they differ.
bool lf_learnStandChanges(std::string_view id, const pugi::xml_node& parkpos, Stand& stand);

}  // namespace airports
