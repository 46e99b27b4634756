#pragma once
// The parking files that come with the program, in input/parking (laid out as airports/archive
// is: stock/, simaddon/, thirdparty/<publisher>/). Until the parking archive can be downloaded
// they are all the parking data a first start has; once it is, the archive's files replace them.
#include <cstdint>
#include <filesystem>

#include "core/paths.h"

namespace updates {

inline const std::filesystem::path g_shippedParkingFolder = core::g_inputFolder / "parking";

// Copies each shipped parking file (".xml") into airports/archive under the working folder
// `work` where that place holds no file yet: a file the archive brought, or one copied at an
// earlier start, stays as it is, so that a program update unpacked over the old one takes
// nothing newer away. Returns the number copied and logs it when there were any.
std::int32_t gf_installShippedParkingFiles(const std::filesystem::path& work);

}  // namespace updates
