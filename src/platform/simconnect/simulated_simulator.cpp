// Scenario, clock and observation of the simulated simulator; the calls of the program are
// in sim_calls.cpp.
#include "platform/simconnect/simulated_simulator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/simconnect/sim_messages.h"

namespace platform {

// The user's aircraft is held in user_, apart from objects_, and has the fixed object id 1, which
// updateUser restores after a change.
SimulatedSimulator::SimulatedSimulator() : generation_(gf_msfs2020Generation()) {
    user_.objectId = 1;
    user_.title = "Airliner 737-800 Simulated";
    user_.atcModel = "TT:ATCCOM.AC_MODEL_B738.0.text";
    user_.atcId = "N737SIM";
}

void SimulatedSimulator::setGeneration(const SimGeneration& generation) {
    std::lock_guard lock(mutex_);
    generation_ = generation;
}

void SimulatedSimulator::start() {
    std::lock_guard lock(mutex_);
    started_ = true;
}

// Ends the session for the live connections. Their entries stay in the map, marked dead, so
// liveConnections counts by the flag.
void SimulatedSimulator::quit() {
    std::lock_guard lock(mutex_);
    started_ = false;
    flightRunning_ = false;
    for (auto& [token, connection] : connections_) {
        if (!connection.alive) continue;
        // Put straight into the inbox instead of going through deliver().
        connection.inbox.push_back(gf_makeMessage<SIMCONNECT_RECV_QUIT>(SIMCONNECT_RECV_ID_QUIT));  // always told
        connection.alive = false;
    }
}

void SimulatedSimulator::setFlightRunning(bool running) {
    std::lock_guard lock(mutex_);
    // Setting the same state again neither sends a second notice nor moves the next frame.
    if (flightRunning_ == running) return;
    flightRunning_ = running;
    // The first frame comes one full interval after the start, 33333 us later at 30 frames per
    // second. With the old time kept, advanceTo would run all the frames that the pause had
    // skipped in one burst.
    if (running) nextFrame_us_ = simTime_us_ + static_cast<std::int64_t>(std::llround(1e6 / frameRate_));
    for (auto& [token, connection] : connections_) {
        if (!connection.alive) continue;
        for (const auto& [eventId, name] : connection.systemEvents)
            if (name == "SIM") queueSimState(connection, eventId);
    }
}

// Only announces a flight to subscribers of FLIGHTLOADED; the objects, the clock and the running
// state stay as they are.
void SimulatedSimulator::loadFlight(const std::string& fileName) {
    std::lock_guard lock(mutex_);
    queueSystemEvent("FLIGHTLOADED", [&](DWORD eventId) {
        auto message = gf_makeMessage<SIMCONNECT_RECV_EVENT_FILENAME>(SIMCONNECT_RECV_ID_EVENT_FILENAME);
        message->uEventID = eventId;
        // Copies at most one byte less than the field holds, so a longer name is cut and the last
        // byte keeps the value gf_makeMessage gave it.
        std::strncpy(message->szFileName, fileName.c_str(), sizeof(message->szFileName) - 1);
        return message;
    });
}

void SimulatedSimulator::setFrameRate(double framesPerSecond) {
    std::lock_guard lock(mutex_);
    // Zero and negative rates become 1, which keeps 1e6 / frameRate_ finite and positive. A frame
    // already scheduled keeps its time; the new interval counts from there.
    frameRate_ = std::max(1.0, framesPerSecond);
}

void SimulatedSimulator::setZuluTime(const ZuluTime& zulu) {
    std::lock_guard lock(mutex_);
    zuluStart_ = zulu;
    // zuluStart_ is the time of day at simulation time zero, so the time already elapsed is taken
    // off and zuluNow adds it back. Setting 3600 s at simulation time 600 s stores 3000; at 660 s
    // zuluNow gives 3660. The stored value may be negative.
    zuluStart_.secondsOfDay -= static_cast<double>(simTime_us_) / 1e6;
}

void SimulatedSimulator::setTerrain(Terrain terrain) {
    std::lock_guard lock(mutex_);
    terrain_ = std::move(terrain);
}

void SimulatedSimulator::setGroundElevation(double elevation_ft) {
    // Takes no lock of its own, because setTerrain does.
    setTerrain([elevation_ft](double, double) { return elevation_ft; });
}

void SimulatedSimulator::setInstalledTitles(std::vector<std::string> titles) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier list as a whole. An empty list still counts as a list that was set,
    // unlike never calling this.
    installedTitles_.emplace(titles.begin(), titles.end());
}

void SimulatedSimulator::refuseTitle(const std::string& title) {
    std::lock_guard lock(mutex_);
    refusedTitles_.insert(title);
}

void SimulatedSimulator::setMaxObjects(std::size_t maxObjects) {
    std::lock_guard lock(mutex_);
    maxObjects_ = maxObjects;
}

void SimulatedSimulator::updateUser(const std::function<void(SimObjectState&)>& change) {
    std::lock_guard lock(mutex_);
    // The callback may overwrite the whole state, hence the id is put back afterwards. It runs
    // with mutex_ held, so calls from other threads wait until it returns.
    change(user_);
    user_.objectId = 1;
}

void SimulatedSimulator::setTrackLimit(std::size_t samples) {
    std::lock_guard lock(mutex_);
    trackLimit_ = std::max<std::size_t>(1, samples);
}

void SimulatedSimulator::notePositionTick(std::int64_t tick) {
    std::lock_guard lock(mutex_);
    positionTick_ = tick;
}

DWORD SimulatedSimulator::addForeignAircraft(const std::string& title, const std::string& atcId, double lat_deg,
                                             double lon_deg, double alt_ft, SIMCONNECT_SIMOBJECT_TYPE type) {
    std::lock_guard lock(mutex_);
    SimObjectState object;
    object.objectId = nextObjectId_++;
    object.type = type;
    object.title = title;
    object.atcId = atcId;
    object.lat_deg = lat_deg;
    object.lon_deg = lon_deg;
    object.alt_ft = alt_ft;
    // Copied out because the object is moved into the map before the event and the result need its
    // id.
    const DWORD id = object.objectId;
    objects_.emplace(id, std::move(object));
    queueSystemEvent("OBJECTADDED", [&](DWORD eventId) { return gf_makeAddRemove(eventId, id, type); });
    return id;
}

void SimulatedSimulator::removeObject(DWORD objectId) {
    std::lock_guard lock(mutex_);
    removeLocked(objectId);
}

// The caller must already hold mutex_. The state moves from objects_ to removedStates_, and
// removed_ keeps the order of removal. An unknown id, including one already removed, changes
// nothing and sends no event.
void SimulatedSimulator::removeLocked(DWORD objectId) {
    const auto it = objects_.find(objectId);
    if (it == objects_.end()) return;
    // Read before the state is moved away and the iterator erased, since the event below still
    // needs it.
    const SIMCONNECT_SIMOBJECT_TYPE type = it->second.type;
    it->second.removedAt_us = simTime_us_;
    removedStates_[objectId] = std::move(it->second);
    objects_.erase(it);
    removed_.push_back(objectId);
    queueSystemEvent("OBJECTREMOVED", [&](DWORD eventId) { return gf_makeAddRemove(eventId, objectId, type); });
}

// Sends the same made-up exception to each live connection; the values go out as given, without a
// check that sendId belongs to a call.
void SimulatedSimulator::injectException(DWORD exception, DWORD sendId, DWORD index) {
    std::lock_guard lock(mutex_);
    for (auto& [token, connection] : connections_) {
        if (!connection.alive) continue;
        auto message = gf_makeMessage<SIMCONNECT_RECV_EXCEPTION>(SIMCONNECT_RECV_ID_EXCEPTION);
        message->dwException = exception;
        message->dwSendID = sendId;
        message->dwIndex = index;
        deliver(connection, std::move(message));
    }
}

void SimulatedSimulator::failNextCalls(const std::string& function, int count) {
    std::lock_guard lock(mutex_);
    // Counts add up: asking for 2 failures and then 1 more of the same function leaves 3
    // outstanding, if none was used in between.
    failures_[function] += count;
}

// ---- Clock ----

void SimulatedSimulator::stepFrames(int frames) {
    // The lock is taken anew for each frame, so other threads can get in between two steps. With
    // the flight running, the clock goes exactly to the next frame and runs it. Otherwise the same
    // span passes without a frame, though one-second requests are still answered.
    for (int i = 0; i < frames; ++i) {
        std::lock_guard lock(mutex_);
        if (flightRunning_) {
            advanceTo(nextFrame_us_);
        } else {
            advanceTo(simTime_us_ + static_cast<std::int64_t>(std::llround(1e6 / frameRate_)));
        }
    }
}

void SimulatedSimulator::advanceMs(double milliseconds) {
    std::lock_guard lock(mutex_);
    // With the flight started at time 0 and 30 frames per second, advancing 100 ms runs the frames
    // at 33333, 66666 and 99999 us and leaves the clock at 100000. A negative span cannot turn the
    // clock back.
    advanceTo(simTime_us_ + static_cast<std::int64_t>(std::llround(milliseconds * 1000.0)));
}

// Runs every frame and every periodic answer due up to the target, in time order.
void SimulatedSimulator::advanceTo(std::int64_t target_us) {
    constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    for (;;) {
        const std::int64_t frameAt = flightRunning_ ? nextFrame_us_ : kNever;
        // Searched again on each turn, because answering a request moves its due time.
        std::int64_t secondAt = kNever;
        for (const auto& [token, connection] : connections_)
            for (const auto& request : connection.periodic)
                if (connection.alive && request.period == SIMCONNECT_PERIOD_SECOND)
                    secondAt = std::min(secondAt, request.nextDue_us);
        const std::int64_t next = std::min(frameAt, secondAt);
        // Also ends the loop when nothing is scheduled, since kNever lies beyond an ordinary
        // target.
        if (next > target_us) break;
        // Something overdue is handled at the present time instead of setting the clock back.
        simTime_us_ = std::max(simTime_us_, next);
        // When a request and a frame fall due at the same moment, both run in this turn, with the
        // one-second answers queued ahead of the frame.
        if (next == secondAt) answerDueRequests();
        if (next == frameAt) runFrame();
    }
    // Covers the rest of the span after the last thing that was due.
    simTime_us_ = std::max(simTime_us_, target_us);
}

void SimulatedSimulator::runFrame() {
    // Counts from the scheduled time, not from the clock. The minimum of 1 us makes advanceTo
    // progress: at rates above two million the interval would round to 0 and its loop would never
    // end.
    nextFrame_us_ += std::max<std::int64_t>(1, std::llround(1e6 / frameRate_));
    for (auto& [token, connection] : connections_) {
        if (!connection.alive) continue;
        for (const auto& [eventId, name] : connection.systemEvents) {
            if (name != "FRAME") continue;
            auto message = gf_makeMessage<SIMCONNECT_RECV_EVENT_FRAME>(SIMCONNECT_RECV_ID_EVENT_FRAME);
            message->uEventID = eventId;
            message->fFrameRate = static_cast<float>(frameRate_);
            deliver(connection, std::move(message));
        }
        // Comes after the frame events, so a connection gets its FRAME message before the data of
        // that frame.
        for (const auto& request : connection.periodic) {
            if (request.period != SIMCONNECT_PERIOD_VISUAL_FRAME && request.period != SIMCONNECT_PERIOD_SIM_FRAME)
                continue;
            // An object that is gone gets no answer, but the request stays in the list.
            if (const SimObjectState* object = findObject(request.objectId))
                queueDataAnswer(connection, request, false, 0, 1, *object);
        }
    }
}

void SimulatedSimulator::answerDueRequests() {
    for (auto& [token, connection] : connections_) {
        if (!connection.alive) continue;
        for (auto& request : connection.periodic) {
            if (request.period != SIMCONNECT_PERIOD_SECOND || request.nextDue_us > simTime_us_) continue;
            // Moves on by one second from the due time, so the answers do not drift. A request
            // first due at 1 s gets three answers in a 3.5 s advance from zero, one per turn of
            // advanceTo. This must happen even when the object is missing, or the same due time
            // would come up forever.
            request.nextDue_us += 1'000'000;
            if (const SimObjectState* object = findObject(request.objectId))
                queueDataAnswer(connection, request, false, 0, 1, *object);
        }
    }
}

std::int64_t SimulatedSimulator::simTime_us() const {
    std::lock_guard lock(mutex_);
    return simTime_us_;
}

double SimulatedSimulator::frameRate() const {
    std::lock_guard lock(mutex_);
    return frameRate_;
}

// Takes no lock, unlike the getters around it, so the caller needs to hold mutex_.
ZuluTime SimulatedSimulator::zuluNow() const {
    ZuluTime zulu = zuluStart_;
    zulu.secondsOfDay += static_cast<double>(simTime_us_) / 1e6;
    // Carries whole days, as many as have passed. From 86390 s on day 365 of 2023, 20 s more give
    // 10 s on day 1 of 2024.
    while (zulu.secondsOfDay >= 86400.0) {
        zulu.secondsOfDay -= 86400.0;
        // Worked out inside the loop because the year may change on the way. 2024 and 2000 have
        // 366 days, 1900 has 365.
        const bool leap = (zulu.year % 4 == 0 && zulu.year % 100 != 0) || zulu.year % 400 == 0;
        if (++zulu.dayOfYear > (leap ? 366 : 365)) {
            zulu.dayOfYear = 1;
            ++zulu.year;
        }
    }
    return zulu;
}

// ---- Observation ----

SimObjectState SimulatedSimulator::user() const {
    std::lock_guard lock(mutex_);
    return user_;
}

std::vector<SimObjectState> SimulatedSimulator::aiObjects() const {
    std::lock_guard lock(mutex_);
    std::vector<SimObjectState> result;
    result.reserve(objects_.size());
    for (const auto& [id, object] : objects_) result.push_back(object);
    return result;
}

std::optional<SimObjectState> SimulatedSimulator::object(DWORD objectId) const {
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(objectId);
    if (it == objects_.end()) return std::nullopt;
    return it->second;
}

std::vector<DWORD> SimulatedSimulator::removedObjects() const {
    std::lock_guard lock(mutex_);
    return removed_;
}

std::optional<SimObjectState> SimulatedSimulator::removedObject(DWORD objectId) const {
    std::lock_guard lock(mutex_);
    const auto it = removedStates_.find(objectId);
    if (it == removedStates_.end()) return std::nullopt;
    return it->second;
}

// Shows the present objects first, with false, then the removed ones in order of removal, with
// true. The states are passed by reference under the lock, so a visitor must copy what it keeps.
void SimulatedSimulator::visitObjects(const std::function<void(const SimObjectState&, bool)>& visit) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, object] : objects_) visit(object, false);
    for (const DWORD id : removed_)
        if (const auto it = removedStates_.find(id); it != removedStates_.end()) visit(it->second, true);
}

void SimulatedSimulator::visitCalls(const std::function<void(const CallRecord&)>& visit) const {
    std::lock_guard lock(mutex_);
    for (const CallRecord& call : calls_) visit(call);
}

std::vector<CallRecord> SimulatedSimulator::calls() const {
    std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

void SimulatedSimulator::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

int SimulatedSimulator::openCount() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

int SimulatedSimulator::openAttempts() const {
    std::lock_guard lock(mutex_);
    return openAttempts_;
}

int SimulatedSimulator::liveConnections() const {
    std::lock_guard lock(mutex_);
    // The size of the map would be too high, as quit leaves dead connections in it.
    return static_cast<int>(
        std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c.second.alive; }));
}

bool SimulatedSimulator::flightRunning() const {
    std::lock_guard lock(mutex_);
    return flightRunning_;
}

// The returned function owns its table. The first area that contains the point wins, so a small
// area inside a larger one must be listed before it.
SimulatedSimulator::Terrain gf_tabledTerrain(std::vector<TerrainArea> areas, double defaultElevation_ft) {
    return [areas = std::move(areas), defaultElevation_ft](double lat_deg, double lon_deg) {
        for (const TerrainArea& area : areas) {
            // Small areas: a flat projection is close enough.
            const double north_nm = (lat_deg - area.lat_deg) * 60.0;
            // A degree of latitude is 60 nm, and a degree of longitude shrinks with the cosine of
            // the latitude. At 60 degrees north, 0.1 degrees east is 0.1 * 60 * 0.5 = 3 nm, inside
            // an area with a radius of 5.
            const double east_nm = (lon_deg - area.lon_deg) * 60.0 * std::cos(area.lat_deg * 3.141592653589793 / 180.0);
            // Comparing squares spares the root; a point exactly on the edge belongs to the area.
            if (north_nm * north_nm + east_nm * east_nm <= area.radius_nm * area.radius_nm) return area.elevation_ft;
        }
        return defaultElevation_ft;
    };
}

}  // namespace platform
