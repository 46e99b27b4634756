#pragma once
// An in-process simulator behind the SimConnect_* functions. It keeps a simple world (the user
// aircraft, AI objects, flat or tabled terrain), answers the program's calls with the
// messages the real simulator sends, and advances only when told: tests step it frame by
// frame or millisecond by millisecond; the program and the demo run SimulatorClock, which
// advances it in real time. Every member may be called from any thread.
#include <cstdint>
#include <functional>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/simconnect/sim_datums.h"
#include "platform/simconnect/sim_world.h"
#include "platform/simconnect/simconnect.h"

namespace platform {

class SimulatedSimulator {
public:
    // Terrain elevation in feet at a position in degrees.
    using Terrain = std::function<double(double lat_deg, double lon_deg)>;

    SimulatedSimulator();
    SimulatedSimulator(const SimulatedSimulator&) = delete;
    SimulatedSimulator& operator=(const SimulatedSimulator&) = delete;

    // ---- Scenario ----
    void setGeneration(const SimGeneration& generation);
    // The simulator process starts: SimConnect_Open succeeds from now on.
    void start();
    // The simulator closes: every connection gets QUIT and is dead; Open fails again.
    void quit();
    // The "Sim" state: a flight runs (1) or not (0). Frames come only while a flight runs.
    void setFlightRunning(bool running);
    // A flight or file was loaded: "FlightLoaded" with the file name.
    void loadFlight(const std::string& fileName);
    void setFrameRate(double framesPerSecond);
    void setZuluTime(const ZuluTime& zulu);
    void setTerrain(Terrain terrain);
    void setGroundElevation(double elevation_ft);
    // The titles that can be created; without a list every title can.
    void setInstalledTitles(std::vector<std::string> titles);
    void refuseTitle(const std::string& title);
    void setMaxObjects(std::size_t maxObjects);
    // Changes the user aircraft (its object id stays 1).
    void updateUser(const std::function<void(SimObjectState&)>& change);
    // Positions kept per object (oldest dropped first).
    void setTrackLimit(std::size_t samples);
    // The tick of the client's clock that the positions it sets next were computed for; kept
    // with each recorded position (gf_notePositionTick).
    void notePositionTick(std::int64_t tick);

    // An aircraft that another program or the simulator itself adds; returns its object id.
    DWORD addForeignAircraft(const std::string& title, const std::string& atcId, double lat_deg, double lon_deg,
                             double alt_ft, SIMCONNECT_SIMOBJECT_TYPE type = SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    // The simulator removes an object on its own (ObjectRemoved).
    void removeObject(DWORD objectId);
    // Queues an exception message to every connection.
    void injectException(DWORD exception, DWORD sendId = 0, DWORD index = 0);
    // The next `count` calls of the function (name without "SimConnect_", empty for any) fail.
    void failNextCalls(const std::string& function, int count = 1);

    // ---- Clock ----
    void stepFrames(int frames);
    void advanceMs(double milliseconds);
    std::int64_t simTime_us() const;
    double frameRate() const;

    // ---- Observation ----
    SimObjectState user() const;
    std::vector<SimObjectState> aiObjects() const;  // by object id
    std::optional<SimObjectState> object(DWORD objectId) const;
    std::vector<DWORD> removedObjects() const;  // in removal order
    // The last state of a removed object, its track included.
    std::optional<SimObjectState> removedObject(DWORD objectId) const;
    // Every object the simulator has or had, without copying them (a checker reads thousands of
    // positions each): the present ones by object id, then the removed ones in removal order.
    void visitObjects(const std::function<void(const SimObjectState& object, bool removed)>& visit) const;
    // Every call of every connection, in order, as visit reads them.
    void visitCalls(const std::function<void(const CallRecord& call)>& visit) const;
    std::vector<CallRecord> calls() const;      // every call of every connection, in order
    void clearCalls();
    int openCount() const;        // successful opens
    int openAttempts() const;     // all opens, failed ones too
    int liveConnections() const;  // opened and not closed
    bool flightRunning() const;

    // ---- The SimConnect_* functions land here (simconnect.cpp) ----
    HRESULT open(HANDLE* handle, const char* name);
    HRESULT close(HANDLE handle);
    HRESULT callDispatch(HANDLE handle, DispatchProc proc, void* context);
    HRESULT lastSentPacketId(HANDLE handle, DWORD* packetId);
    HRESULT subscribe(HANDLE handle, DWORD eventId, const char* name);
    HRESULT unsubscribe(HANDLE handle, DWORD eventId);
    HRESULT addToDefinition(HANDLE handle, DWORD defineId, const char* datumName, const char* unitName,
                            SIMCONNECT_DATATYPE type);
    HRESULT clearDefinition(HANDLE handle, DWORD defineId);
    HRESULT mapClientEvent(HANDLE handle, DWORD eventId, const char* eventName);
    HRESULT addToGroup(HANDLE handle, DWORD groupId, DWORD eventId);
    HRESULT setGroupPriority(HANDLE handle, DWORD groupId, DWORD priority);
    HRESULT requestData(HANDLE handle, DWORD requestId, DWORD defineId, DWORD objectId, SIMCONNECT_PERIOD period);
    HRESULT requestDataByType(HANDLE handle, DWORD requestId, DWORD defineId, DWORD radius_m,
                              SIMCONNECT_SIMOBJECT_TYPE type);
    HRESULT setData(HANDLE handle, DWORD defineId, DWORD objectId, DWORD arrayCount, DWORD unitSize,
                    const void* data);
    HRESULT transmitClientEvent(HANDLE handle, DWORD objectId, DWORD eventId, DWORD value, DWORD groupId);
    HRESULT createAircraft(HANDLE handle, const char* title, const char* tail,
                           const SIMCONNECT_DATA_INITPOSITION& position, DWORD requestId);
    HRESULT releaseControl(HANDLE handle, DWORD objectId, DWORD requestId);
    HRESULT removeAiObject(HANDLE handle, DWORD objectId, DWORD requestId);
    HRESULT setFlightPlan(HANDLE handle, DWORD objectId, const char* path, DWORD requestId);

private:
    using Message = std::shared_ptr<SIMCONNECT_RECV>;

    struct PeriodicRequest {
        DWORD requestId = 0;
        DWORD defineId = 0;
        DWORD objectId = 0;
        SIMCONNECT_PERIOD period = SIMCONNECT_PERIOD_NEVER;
        std::int64_t nextDue_us = 0;
    };

    struct Connection {
        std::string name;
        bool alive = true;  // false once the simulator quit
        std::deque<Message> inbox;
        DWORD packetId = 0;
        std::map<DWORD, std::string> systemEvents;  // event id -> upper-case name
        std::map<DWORD, std::vector<Datum>> definitions;
        std::map<DWORD, std::string> clientEvents;  // event id -> upper-case name
        std::map<DWORD, std::set<DWORD>> groups;
        std::vector<PeriodicRequest> periodic;
    };

    // Queues a message for the connection's next dispatch. A client that stops dispatching
    // loses the newest messages beyond kMaxInbox instead of growing without bound.
    static void deliver(Connection& connection, Message message);
    static constexpr std::size_t kMaxInbox = 65536;

    // Finds a live connection, records the call and counts its packet; nullptr when the call
    // fails (unknown or dead connection, injected failure).
    Connection* beginCall(HANDLE handle, const char* function, DWORD id, const std::string& text = {},
                          DWORD value = 0);
    void queueException(Connection& connection, DWORD exception, DWORD index = 0);
    void queueSystemEvent(const std::string& eventName, const std::function<Message(DWORD eventId)>& make);
    void queueSimState(Connection& connection, DWORD eventId);
    void queueDataAnswer(Connection& connection, const PeriodicRequest& request, bool byType, DWORD entry,
                         DWORD outOf, const SimObjectState& object);
    SimObjectState* findObject(DWORD objectId);  // 0 and 1 are the user
    DatumContext contextAt(const SimObjectState& object) const;
    ZuluTime zuluNow() const;
    void runFrame();
    void answerDueRequests();
    void advanceTo(std::int64_t target_us);
    void recordTrack(SimObjectState& object, std::int64_t clientTick = -1);
    void removeLocked(DWORD objectId);

    mutable std::mutex mutex_;
    SimGeneration generation_;
    bool started_ = false;
    bool flightRunning_ = false;
    double frameRate_ = 30.0;
    std::int64_t simTime_us_ = 0;
    std::int64_t nextFrame_us_ = 0;
    ZuluTime zuluStart_;
    Terrain terrain_;
    std::optional<std::set<std::string>> installedTitles_;
    std::set<std::string> refusedTitles_;
    std::size_t maxObjects_ = 1000;
    std::size_t trackLimit_ = 4096;
    std::int64_t positionTick_ = -1;

    SimObjectState user_;
    std::map<DWORD, SimObjectState> objects_;
    DWORD nextObjectId_ = 1000;
    std::vector<DWORD> removed_;
    std::map<DWORD, SimObjectState> removedStates_;

    std::map<std::uintptr_t, Connection> connections_;
    // A deque: a run records millions of calls, which a vector would copy as it grows.
    std::deque<CallRecord> calls_;
    std::map<std::string, int, std::less<>> failures_;
    int openCount_ = 0;
    int openAttempts_ = 0;
};

// Terrain of flat areas: inside a circle the area's elevation, elsewhere the default.
struct TerrainArea {
    double lat_deg = 0;
    double lon_deg = 0;
    double radius_nm = 0;
    double elevation_ft = 0;
};
SimulatedSimulator::Terrain gf_tabledTerrain(std::vector<TerrainArea> areas, double defaultElevation_ft);

// Installs the simulator behind the SimConnect_* functions (as their backend, simconnect_backend.h),
// or none (nullptr: every call fails). gf_installedSimulator: the installed one, if the backend
// installed is a simulated simulator.
void gf_installSimulator(std::shared_ptr<SimulatedSimulator> simulator);
std::shared_ptr<SimulatedSimulator> gf_installedSimulator();

}  // namespace platform
