/*
 * Builds a Stand from values as files give them, with the radius converted to nautical miles and
 * everything not passed in left at its default.
 */
#include "airports/stand.h"

namespace airports {

Stand::Stand(std::string standId, std::vector<StandOption> standOptions, double lat_deg, double lon_deg,
             double heading_rad, double radius_m, bool isCargo, bool isRamp, bool isHeli)
    : options(std::move(standOptions)),
      id(std::move(standId)),
      latitude(lat_deg),
      longitude(lon_deg),
      heading(heading_rad),
      radius_nm(radius_m * kNmPerMetre),
      cargo(isCargo),
      ramp(isRamp),
      heli(isHeli) {
    // Spares reallocations for the first eight neighbours; it is no limit.
    adjacentStands.reserve(8);
}

}  // namespace airports
