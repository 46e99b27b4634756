#pragma once
// Fake stand options: with PARK_FAKE on, every stand gets at most one made-up use for the
// present half hour, so that a park airport without learned data still fills its stands.
// They are marked fake and never saved.
#include <cstdint>
#include <string>
#include <string_view>

#include "airports/stand.h"
#include "airports/stand_list.h"
#include "core/week_slot.h"

namespace airports {

struct FakeStandContext {
    core::WeekSlot slot;
    std::uint32_t counter = 1;  // runs over all stands of the airport
    HoursBitset hours;          // only the present half hour
    std::string airportCode;
};

// Gives each stand of the list at most one fake option for the present half hour.
void lf_fakeStandTypes(std::string_view airportCode, StandList& stands);
// One stand of the above.
void fillFakeStands(FakeStandContext& context, Stand& stand);

}  // namespace airports
