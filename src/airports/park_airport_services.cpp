/*
 * Holds the one set of callbacks through which the park-airport code reaches the layers above it.
 * The set starts with defaults, and whoever binds it replaces the whole set at once.
 */
#include "airports/park_airport_services.h"

#include "core/parameter_catalogue.h"

namespace airports {

namespace {

ParkAirportServices lf_defaultServices() {
    ParkAirportServices services;
    services.setQueryRange = [](std::int32_t range_nm) {
        core::LATERAL_RANGE.setValue(core::LATERAL_RANGE.clamp(range_nm));
    };
    services.computeQueryRange = [] {};
    services.setParkAirportElevation = [](double) {};
    services.userAircraftPosition = [] { return core::Position{}; };
    return services;
}

ParkAirportServices g_services = lf_defaultServices();

}  // namespace

void gf_setParkAirportServices(ParkAirportServices services) {
    ParkAirportServices defaults = lf_defaultServices();
    // Empty members take the default, since calling an empty std::function throws
    // bad_function_call. Callers may therefore invoke every service without testing it first.
    if (!services.setQueryRange) services.setQueryRange = std::move(defaults.setQueryRange);
    if (!services.computeQueryRange) services.computeQueryRange = std::move(defaults.computeQueryRange);
    if (!services.setParkAirportElevation) services.setParkAirportElevation = std::move(defaults.setParkAirportElevation);
    if (!services.userAircraftPosition) services.userAircraftPosition = std::move(defaults.userAircraftPosition);
    g_services = std::move(services);
}

const ParkAirportServices& gf_parkAirportServices() { return g_services; }

}  // namespace airports
