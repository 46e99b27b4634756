// The InjectedAircraft constructor lives with the catalogue: it asks it for the type's
// category and size.
#include "catalogue/aircraft_types.h"
#include "core/thread_random.h"
#include "core/traffic_record.h"

namespace core {

InjectedAircraft::InjectedAircraft(const TrafficRecord& record) : TrafficRecord(record) {
    size = catalogue::gf_wingspanOf(model);
    // The category only selects the motion values here; the creator stores it.
    const CategoryMotion& motion = gf_categoryMotion(catalogue::gf_typeCategory(model));
    pitchChangeTicks = motion.pitchChangeTicks;
    landedTicks = motion.landedTicks;
    rotationTicks = motion.rotationTicks;
    climbPitchTicks = motion.climbPitchTicks;
    rotationPitch = gf_randomizePercent(motion.rotationPitch_deg, 2.5) * kRadiansPerDegree;
    climbPitch = gf_randomizePercent(motion.climbPitch_deg, 5.0) * kRadiansPerDegree;
}

}  // namespace core
