/*
 * Puts live aircraft, static parked ones and stands by hand into the global traffic and stand
 * lists, so that a removal rule can be run on a known situation. Every aircraft starts at the same
 * point, so two of them overlap until a case moves one, mostly with lf_east. A stand has to be
 * added before an aircraft is parked at it, since a stand id is its one-based place in the stand
 * list. The helpers return references into the vectors, which hold for up to 16 aircraft of a kind
 * and until the next reset.
 */
#pragma once
// Live and static parked aircraft placed by hand around one point, for the removal rules.
#include <gtest/gtest.h>

#include <string>

#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "core/geo.h"
#include "core/main_window.h"
#include "traffic/traffic_state.h"
#include "traffic_fixture.h"

namespace traffictest {

using traffic::ParkedAircraft;
using traffic::SimAircraft;

constexpr double kLat = 52.30;
constexpr double kLon = 4.76;

// The course is in radians, so pi/2 is due east; the distance goes in as feet.
inline core::Position lf_east(double dist_nm) {
    return core::gf_destinationPoint({kLat, kLon}, core::kPi / 2.0, dist_nm * core::kFeetPerNm);
}

class RemovalRules : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        // The same 0.02 nm that the helpers give as size, so a pair needs 0.04 nm by either value.
        catalogue::g_wingspans["B738"] = 0.02;
        catalogue::g_wingspans["A320"] = 0.02;
        reset();
    }
    // The references the cases hold stay valid: nothing reallocates.
    void reset() {
        traffic::gf_resetTrafficState();
        airports::g_stands.clear();
        traffic::g_liveAircraft.reserve(16);
        traffic::g_parkedAircraft.reserve(16);
    }
    void TearDown() override {
        airports::g_stands.clear();
        core::g_mainWindow.reservedStandText.set("");
        TrafficTest::TearDown();
    }

    // A live aircraft in the given state; in the simulator with an object id from state 2 on.
    SimAircraft& addLive(const std::string& callsign, std::uint32_t state, std::uint32_t hexId = 0x400000) {
        traffic::TrackSample sample;
        sample.lat_deg = kLat;
        sample.lon_deg = kLon;
        core::InjectedAircraft head;
        head.callsign = callsign;
        head.model = "B738";
        // The default address stands for "none given" and is replaced by one counted from the
        // list: the first aircraft gets 0x400000, the second 0x400001.
        head.hexId = hexId == 0x400000 ? 0x400000 + static_cast<std::uint32_t>(traffic::g_liveAircraft.size()) : hexId;
        head.size = 0.02;
        SimAircraft& a = traffic::g_liveAircraft.emplace_back(sample, head, 1000.0);
        a.state = state;
        a.objectId = state >= traffic::StateInSim ? 100 + static_cast<std::uint32_t>(traffic::g_liveAircraft.size()) : 0;
        return a;
    }
    // The stand must exist: id 1 reads g_stands[0], and 0 would index outside the list.
    SimAircraft& parkLive(SimAircraft& a, std::uint32_t standId) {
        a.phase = traffic::PhaseAtStand;
        a.standId = standId;
        const airports::Stand& stand = airports::g_stands[standId - 1];
        a.lat_deg = a.standLat_deg = stand.latitude;
        a.lon_deg = a.standLon_deg = stand.longitude;
        return a;
    }
    // The position stays at the centre point whatever stand is given; a case that needs another
    // one sets it itself.
    ParkedAircraft& addParked(const std::string& callsign, std::uint32_t state, std::uint32_t standId = 0) {
        ParkedAircraft& p = traffic::g_parkedAircraft.emplace_back();
        p.callsign = callsign;
        p.model = "A320";
        p.size = 0.02;
        p.state = state;
        p.id = static_cast<std::uint32_t>(traffic::g_parkedAircraft.size());
        p.objectId = state >= traffic::StateInSim ? 500 + p.id : 0;
        p.standId = standId;
        p.standLat_deg = kLat;
        p.standLon_deg = kLon;
        return p;
    }
    void addStand(const std::string& id, const core::Position& at) {
        airports::g_stands.push_back(airports::Stand(id, {}, at.lat_deg, at.lon_deg, 0.0, 30.0, false, false, false));
        airports::g_stands.back().number = static_cast<std::uint32_t>(airports::g_stands.size());
    }
    bool logged(const std::string& line) { return logText().find(line) != std::string::npos; }
};

}  // namespace traffictest
