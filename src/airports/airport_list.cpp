#include "airports/airport_list.h"

#include "core/errors.h"

namespace airports {

void gf_readAirports() {}
void lf_scanAddonAirports() {}

void lf_promptCommunityFolder() {
    throw nwk::UserErrorException(150, "No Community folder detected, type full path to Community above, and press Enter");
}

}  // namespace airports
