#include "airports/addon_airports.h"

#include "core/errors.h"

namespace airports {

void lf_scanAddonAirports() {}

void lf_promptCommunityFolder() {
    throw nwk::UserErrorException(150, "No Community folder detected, type full path to Community above, and press Enter");
}

}  // namespace airports
