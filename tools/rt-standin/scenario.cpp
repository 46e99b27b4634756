#include "scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace standin {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180.0;
// The end of a period of an arrival, departure or overflight: the aircraft is gone (parked and
// switched off, or out of reach) before its plan starts over somewhere else.
constexpr double kGone_s = 120.0;
constexpr double kStandBeforeGone_s = 20.0;  // a taxi's stop at the end of its round trips
constexpr double kFeetPerHpa = 30.0;

struct Point {
    double lat_deg;
    double lon_deg;
};

// Flat-earth offset: good enough within a few dozen nautical miles of the airport.
Point offset(Point from, double bearing_deg, double dist_nm) {
    const double b = bearing_deg * kDegToRad;
    return {from.lat_deg + dist_nm / 60.0 * std::cos(b),
            from.lon_deg + dist_nm / 60.0 * std::sin(b) / std::cos(from.lat_deg * kDegToRad)};
}

// The flat-earth way back: the bearing and distance of offset() from one point to another.
double bearingTo(Point from, Point to) {
    const double north = to.lat_deg - from.lat_deg;
    const double east = (to.lon_deg - from.lon_deg) * std::cos(from.lat_deg * kDegToRad);
    return std::atan2(east, north) / kDegToRad;
}

double distanceNm(Point from, Point to) {
    const double north = to.lat_deg - from.lat_deg;
    const double east = (to.lon_deg - from.lon_deg) * std::cos(from.lat_deg * kDegToRad);
    return std::hypot(north, east) * 60.0;
}

double wrap360(double deg) {
    deg = std::fmod(deg, 360.0);
    return deg < 0.0 ? deg + 360.0 : deg;
}

FlightKind kindOf(const std::string& text) {
    if (text == "arrival") return FlightKind::Arrival;
    if (text == "departure") return FlightKind::Departure;
    if (text == "overflight") return FlightKind::Overflight;
    if (text == "taxi") return FlightKind::Taxi;
    if (text == "parked") return FlightKind::Parked;
    throw std::runtime_error("unknown kind \"" + text + "\"");
}

// Where arrivals touch down and departures start their roll.
Point runwayPoint(const ScenarioAirport& ap) {
    return {ap.runwayLat_deg.value_or(ap.lat_deg), ap.runwayLon_deg.value_or(ap.lon_deg)};
}

// Arrival to a stand: final approach from 12 nm at 150 kt onto the runway that ends at its
// exit, a brisk landing roll, taxi at its taxi speed along its route to the point 22 m behind the
// stand, onto the stand at 5 kt, parked there with the stand's heading.
AircraftState arrivalToStand(const ScenarioAirport& ap, const ScenarioAircraft& ac, double t) {
    const Point airport{ap.lat_deg, ap.lon_deg};
    const double rwy = ap.runwayHeading_deg;
    constexpr double kApproach_s = 288.0, kRollout_s = 30.0;
    constexpr double kLeadIn_kt = 5.0, kLeadIn_nm = 0.012;
    const double kTaxi_kt = ac.taxi_kt;
    const Point stand = offset(airport, ac.bearing_deg, ac.distance_nm);
    const double standHeading = wrap360(ac.track_deg);
    const Point leadIn = offset(stand, standHeading + 180.0, kLeadIn_nm);
    const Point exit = offset(airport, ac.exitBearing_deg, ac.exitDistance_nm);
    const Point touchdown = offset(exit, rwy + 180.0, (130.0 + 20.0) / 2.0 * kRollout_s / 3600.0);
    if (t < kApproach_s) {
        const double dist_nm = 12.0 - 150.0 * t / 3600.0;
        const Point p = offset(touchdown, rwy + 180.0, dist_nm);
        return {p.lat_deg, p.lon_deg, ap.elevation_ft + dist_nm * 318.0, 150.0, rwy, -800.0, 145.0, 0.0, false};
    }
    t -= kApproach_s;
    if (t < kRollout_s) {
        const double gs = 130.0 - 110.0 * t / kRollout_s;
        const Point p = offset(touchdown, rwy, (130.0 + gs) / 2.0 * t / 3600.0);
        return {p.lat_deg, p.lon_deg, ap.elevation_ft, gs, rwy, 0.0, gs, 0.0, true};
    }
    t -= kRollout_s;
    // The legs from the exit through the route's turns to the point behind the stand, each at
    // the speed set at its start.
    std::vector<std::pair<Point, double>> taxiway{{exit, kTaxi_kt}};
    for (const auto& turn : ac.route)
        taxiway.emplace_back(offset(airport, turn.bearing_deg, turn.distance_nm), turn.onward_kt.value_or(taxiway.back().second));
    taxiway.emplace_back(leadIn, 0.0);
    for (std::size_t leg = 1; leg < taxiway.size(); ++leg) {
        const auto [from, kt] = taxiway[leg - 1];
        const double taxiTrack = wrap360(bearingTo(from, taxiway[leg].first));
        const double taxi_s = distanceNm(from, taxiway[leg].first) / kt * 3600.0;
        if (t < taxi_s) {
            const Point p = offset(from, taxiTrack, kt * t / 3600.0);
            return {p.lat_deg, p.lon_deg, ap.elevation_ft, kt, taxiTrack, 0.0, 0.0, 0.0, true};
        }
        t -= taxi_s;
    }
    if (t < kLeadIn_nm / kLeadIn_kt * 3600.0) {
        const Point p = offset(leadIn, standHeading, kLeadIn_kt * t / 3600.0);
        return {p.lat_deg, p.lon_deg, ap.elevation_ft, kLeadIn_kt, standHeading, 0.0, 0.0, 0.0, true};
    }
    return {stand.lat_deg, stand.lon_deg, ap.elevation_ft, 0.0, standHeading, 0.0, 0.0, 0.0, true};
}

// Arrival: final approach from 12 nm at 150 kt onto the runway point, roll-out, off the runway on a rapid exit
// (45°: a taxiway at right angles, taken at once at 20 kt, is no turn an aircraft makes), taxi
// in, parked.
AircraftState arrival(const ScenarioAirport& ap, const ScenarioAircraft& ac, double t) {
    if (!ac.stand.empty()) return arrivalToStand(ap, ac, t);
    const Point airport = runwayPoint(ap);
    const double rwy = ap.runwayHeading_deg;
    constexpr double kApproach_s = 288.0, kRollout_s = 60.0, kTaxi_s = 180.0, kCommonLine_s = 144.0;
    AircraftState s;
    s.track_deg = rwy;
    if (t < kApproach_s) {
        const double dist_nm = 12.0 - 150.0 * t / 3600.0;
        const Point p = offset(airport, rwy + 180.0, dist_nm);
        s = {p.lat_deg, p.lon_deg, ap.elevation_ft + dist_nm * 318.0, 150.0, rwy, -800.0, 145.0, 0.0, false};
        return s;
    }
    t -= kApproach_s;
    if (t < kRollout_s) {
        const double gs = 130.0 - 110.0 * t / kRollout_s;
        const Point p = offset(airport, rwy, (130.0 + gs) / 2.0 * t / 3600.0);
        return {p.lat_deg, p.lon_deg, ap.elevation_ft, gs, rwy, 0.0, gs, 0.0, true};
    }
    const Point runwayExit = offset(airport, rwy, 75.0 * kRollout_s / 3600.0);
    t -= kRollout_s;
    // The common taxi line, then a spur of its own onto the spot where it parks: arrivals that
    // all parked at the line's end stood on one spot, and the next one taxied through the one
    // standing there.
    const double lineTrack = wrap360(rwy + 45.0);
    const bool onTheSpur = t >= kCommonLine_s;
    const Point spurStart = offset(runwayExit, lineTrack, 15.0 * kCommonLine_s / 3600.0);
    const double taxiTrack = onTheSpur ? wrap360(lineTrack + ac.parkTurn_deg) : lineTrack;
    const Point p = onTheSpur ? offset(spurStart, taxiTrack, 15.0 * (std::min(t, kTaxi_s) - kCommonLine_s) / 3600.0)
                              : offset(runwayExit, lineTrack, 15.0 * t / 3600.0);
    const bool taxiing = t < kTaxi_s;
    return {p.lat_deg, p.lon_deg, ap.elevation_ft, taxiing ? 15.0 : 0.0, taxiTrack, 0.0, 0.0, 0.0, true};
}

// Departure: parked 0.75 nm off the runway point, taxi out to it, take-off roll, climb out on the
// runway heading.
AircraftState departure(const ScenarioAirport& ap, const ScenarioAircraft& ac, double t) {
    const Point airport = runwayPoint(ap);
    const double rwy = ap.runwayHeading_deg;
    constexpr double kParked_s = 120.0, kTaxi_s = 180.0, kRoll_s = 40.0, kSpur_s = 36.0;
    // Parked on a spot of its own, a spur from it onto the common taxi line to the runway: the
    // departures all parked on one spot, each on the one before.
    const double lineTrack = wrap360(rwy + 90.0);
    const double spurTrack = wrap360(lineTrack + ac.parkTurn_deg);
    const Point lineStart = offset(airport, rwy - 90.0, 0.75 * (kTaxi_s - kSpur_s) / kTaxi_s);
    const Point stand = offset(lineStart, spurTrack + 180.0, 0.75 * kSpur_s / kTaxi_s);
    if (t < kParked_s) return {stand.lat_deg, stand.lon_deg, ap.elevation_ft, 0.0, spurTrack, 0.0, 0.0, 0.0, true};
    t -= kParked_s;
    if (t < kSpur_s) {
        const Point p = offset(stand, spurTrack, 0.75 * t / kTaxi_s);
        return {p.lat_deg, p.lon_deg, ap.elevation_ft, 15.0, spurTrack, 0.0, 0.0, 0.0, true};
    }
    if (t < kTaxi_s) {
        const Point p = offset(lineStart, lineTrack, 0.75 * (t - kSpur_s) / kTaxi_s);
        return {p.lat_deg, p.lon_deg, ap.elevation_ft, 15.0, lineTrack, 0.0, 0.0, 0.0, true};
    }
    t -= kTaxi_s;
    if (t < kRoll_s) {
        const double gs = 150.0 * t / kRoll_s;
        const Point p = offset(airport, rwy, gs / 2.0 * t / 3600.0);
        return {p.lat_deg, p.lon_deg, ap.elevation_ft, gs, rwy, 0.0, gs, 0.0, true};
    }
    t -= kRoll_s;
    const Point liftOff = offset(airport, rwy, 75.0 * kRoll_s / 3600.0);
    // 160 kt at lift-off, 0.5 kt more every second up to 280 kt: the way flown is that speed's sum.
    constexpr double kAccelerating_s = (280.0 - 160.0) / 0.5;
    const double gs = std::min(280.0, 160.0 + t * 0.5);
    const double accelerating_s = std::min(t, kAccelerating_s);
    const double flown_nm =
        ((160.0 + (160.0 + accelerating_s * 0.5)) / 2.0 * accelerating_s + 280.0 * (t - accelerating_s)) / 3600.0;
    const Point p = offset(liftOff, rwy, flown_nm);
    const double alt = std::min(ap.elevation_ft + 2500.0 * t / 60.0, 15000.0);
    const double vs = alt < 15000.0 ? 2500.0 : 0.0;
    return {p.lat_deg, p.lon_deg, std::max(alt, ap.elevation_ft + 50.0), gs, rwy, vs, gs + 5.0, 0.0, false};
}

AircraftState overflight(const ScenarioAirport& ap, const ScenarioAircraft& ac, double t) {
    const Point start = offset({ap.lat_deg, ap.lon_deg}, ac.bearing_deg, ac.distance_nm);
    const Point p = offset(start, ac.track_deg, ac.speed_kt * t / 3600.0);
    return {p.lat_deg, p.lon_deg, ac.alt_ft, ac.speed_kt, wrap360(ac.track_deg), 0.0, ac.speed_kt - 20.0, 0.0, false};
}

// Taxi: to and fro along a 0.4 nm line at 12 kt (shorter legs when the period is short), as
// many round trips as the period holds; then it stands at the line's start, and is gone for
// the rest of the period: it starts over where it stopped.
AircraftState taxi(const ScenarioAirport& ap, const ScenarioAircraft& ac, double t) {
    const Point start = offset({ap.lat_deg, ap.lon_deg}, ac.bearing_deg, ac.distance_nm);
    const double leg_s = std::min(0.4 / 12.0 * 3600.0, ac.period_s / 2.0);
    const double trips_s = 2.0 * leg_s * std::floor(ac.period_s / (2.0 * leg_s));
    if (t >= trips_s) {
        AircraftState s{start.lat_deg, start.lon_deg, ap.elevation_ft, 0.0, wrap360(ac.track_deg + 180.0),
                        0.0, 0.0, 0.0, true};
        s.reported = t < trips_s + kStandBeforeGone_s;
        return s;
    }
    const double leg = std::fmod(t, 2.0 * leg_s);
    const bool back = leg >= leg_s;
    const double along_nm = 12.0 * (back ? 2.0 * leg_s - leg : leg) / 3600.0;
    const Point p = offset(start, ac.track_deg, along_nm);
    return {p.lat_deg, p.lon_deg, ap.elevation_ft, 12.0, wrap360(ac.track_deg + (back ? 180.0 : 0.0)), 0.0, 0.0, 0.0, true};
}

AircraftState parked(const ScenarioAirport& ap, const ScenarioAircraft& ac) {
    const Point p = offset({ap.lat_deg, ap.lon_deg}, ac.bearing_deg, ac.distance_nm);
    return {p.lat_deg, p.lon_deg, ap.elevation_ft, 0.0, wrap360(ac.track_deg), 0.0, 0.0, 0.0, true};
}

std::string text(const nlohmann::json& j, const char* key, const std::string& fallback = {}) {
    return j.contains(key) ? j.at(key).get<std::string>() : fallback;
}

double number(const nlohmann::json& j, const char* key, double fallback = 0.0) {
    return j.contains(key) ? j.at(key).get<double>() : fallback;
}

}  // namespace

Scenario gf_parseScenario(const nlohmann::json& json) {
    Scenario scenario;
    if (json.contains("airport")) {
        const auto& a = json.at("airport");
        scenario.airport.icao = text(a, "icao", scenario.airport.icao);
        scenario.airport.lat_deg = number(a, "lat", scenario.airport.lat_deg);
        scenario.airport.lon_deg = number(a, "lon", scenario.airport.lon_deg);
        scenario.airport.elevation_ft = number(a, "elevation_ft", scenario.airport.elevation_ft);
        scenario.airport.runwayHeading_deg = number(a, "runway_heading", scenario.airport.runwayHeading_deg);
        if (a.contains("runway_lat") && a.contains("runway_lon")) {
            scenario.airport.runwayLat_deg = number(a, "runway_lat");
            scenario.airport.runwayLon_deg = number(a, "runway_lon");
        }
        scenario.airport.qnh_hPa = static_cast<int>(number(a, "qnh", scenario.airport.qnh_hPa));
        scenario.airport.metar = text(a, "metar");
    }
    for (const auto& j : json.value("aircraft", nlohmann::json::array())) {
        ScenarioAircraft ac;
        ac.hexId = text(j, "hex");
        ac.callsign = text(j, "callsign");
        ac.type = text(j, "type");
        ac.registration = text(j, "reg");
        ac.origin = text(j, "from");
        ac.destination = text(j, "to");
        ac.category = text(j, "category", ac.category);
        ac.stand = text(j, "stand");
        ac.kind = kindOf(text(j, "kind", "overflight"));
        ac.period_s = number(j, "period_s", ac.period_s);
        ac.phase_s = number(j, "phase_s");
        ac.bearing_deg = number(j, "bearing");
        ac.distance_nm = number(j, "distance_nm");
        ac.track_deg = number(j, "track");
        ac.alt_ft = number(j, "alt_ft");
        ac.speed_kt = number(j, "speed_kt");
        ac.exitBearing_deg = number(j, "exit_bearing");
        ac.exitDistance_nm = number(j, "exit_distance_nm");
        ac.parkTurn_deg = number(j, "park_turn");
        ac.taxi_kt = number(j, "taxi_kt", ac.taxi_kt);
        if (ac.taxi_kt <= 0.0) throw std::runtime_error("aircraft " + ac.hexId + " with a taxi speed of 0");
        for (const auto& turn : j.value("route", nlohmann::json::array())) {
            ScenarioAircraft::RoutePoint point{number(turn, "bearing"), number(turn, "distance_nm"), std::nullopt};
            if (turn.contains("taxi_kt")) point.onward_kt = number(turn, "taxi_kt");
            if (point.onward_kt && *point.onward_kt <= 0.0)
                throw std::runtime_error("aircraft " + ac.hexId + " with a taxi speed of 0");
            ac.route.push_back(point);
        }
        ac.live = j.value("live", true);
        ac.fromStart = j.value("from_start", false);
        if (ac.hexId.empty() || ac.period_s <= 0.0) throw std::runtime_error("aircraft without hex or period");
        scenario.aircraft.push_back(std::move(ac));
    }
    return scenario;
}

Scenario gf_loadScenario(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read scenario " + path);
    std::stringstream text;
    text << in.rdbuf();
    return gf_parseScenario(nlohmann::json::parse(text.str()));
}

AircraftState gf_stateAt(const ScenarioAirport& airport, const ScenarioAircraft& aircraft, double time_s) {
    const double t = std::fmod(std::fmod(time_s + aircraft.phase_s, aircraft.period_s) + aircraft.period_s,
                               aircraft.period_s);
    const bool gone = aircraft.period_s > 2.0 * kGone_s && t >= aircraft.period_s - kGone_s;
    AircraftState state;
    switch (aircraft.kind) {
        case FlightKind::Arrival: state = arrival(airport, aircraft, t); break;
        case FlightKind::Departure: state = departure(airport, aircraft, t); break;
        case FlightKind::Overflight: state = overflight(airport, aircraft, t); break;
        case FlightKind::Taxi: state = taxi(airport, aircraft, t); break;
        case FlightKind::Parked: state = parked(airport, aircraft); break;
    }
    if (gone) state.reported = false;
    // The service sends the pressure altitude, which the program corrects with the QNH.
    state.pressureAlt_ft = state.alt_ft - (airport.qnh_hPa - 1013.0) * kFeetPerHpa;
    return state;
}

nlohmann::json gf_liveTrafficArray(const ScenarioAircraft& ac, const AircraftState& s, double time_s) {
    using nlohmann::json;
    json a = json::array();
    for (int i = 0; i < 29; ++i) a.push_back(nullptr);
    a[0] = ac.hexId;
    a[1] = s.lat_deg;
    a[2] = s.lon_deg;
    a[3] = s.track_deg;
    a[4] = std::round(s.pressureAlt_ft);
    a[5] = s.groundSpeed_kt;
    a[6] = 0;
    a[7] = "";
    a[8] = ac.type;
    a[9] = ac.registration;
    a[10] = time_s;
    a[11] = ac.origin.empty() ? json("null") : json(ac.origin);
    a[12] = ac.destination.empty() ? json("null") : json(ac.destination);
    a[13] = ac.callsign;
    a[15] = s.verticalRate_fpm;
    a[17] = "adsb_icao";
    a[18] = std::round(s.pressureAlt_ft);
    a[20] = s.airspeed_kt;
    a[23] = s.bank_deg;
    a[25] = s.track_deg;
    a[28] = ac.category;
    return a;
}

}  // namespace standin
