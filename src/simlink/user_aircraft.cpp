/*
 * Keeps what is known of the user's aircraft and brings it up to date from the simulator's
 * answers. The request functions ask for data once per call; the answers arrive later through
 * lf_onSimObjectData, which hands each to its handler by request id. Handlers store the state
 * block and the texts under g_userStateMutex, and single values such as the object id and size in
 * atomics, so other threads can read them at any time. The title should be stored before the model
 * answer is handled, because the model is partly deduced from it.
 */
#include "simlink/user_aircraft.h"

#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/traffic_record.h"
#include "simlink/ids.h"
#include "simlink/link_host.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"

namespace simlink {

std::mutex g_userStateMutex;
UserAircraftState g_userAircraftState;
core::Position g_lastUserPosition;
std::string g_userStand;
std::string g_userTitle;
// 0 until the first user-state answer. Other code compares object ids with it and leaves alone any
// that are not greater.
std::atomic<std::uint32_t> g_userObjectId{0};
std::atomic<std::int64_t> g_simEpochTime{0};
std::atomic<bool> g_userOnGround{false};
std::atomic<bool> g_userOnGroundKnown{false};
// Half the wing span in nautical miles, not the full span.
std::atomic<double> g_userSize{0.0};
std::atomic<bool> g_userModelShown{false};

namespace {

constexpr double kTeleport_nm = 10.0;
const char* const kNoModelText = "Unknown (encrypted?) aircraft";
// The window's aircraft text when it is not the title (guarded by g_userStateMutex).
std::string g_userAircraftText;

// The zero-terminated text at the start of the data.
std::string textOf(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    const auto bytes = message.bytes();
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    // strnlen stops at the end of the data when the simulator sent no terminator.
    return std::string(begin, strnlen(begin, bytes.size()));
}

// Copies the bytes rather than casting the pointer, so their alignment does not matter. Data
// longer than T is accepted and its tail ignored; data that is too short leaves out untouched.
template <typename T>
bool readBlock(const SIMCONNECT_RECV_SIMOBJECT_DATA& message, T& out) {
    if (message.bytes().size() < sizeof(T)) return false;
    std::memcpy(&out, message.bytes().data(), sizeof(T));
    return true;
}

// The caller must hold g_simQueueMutex, as for every SimConnect call that can come from another
// thread. The period asks for a single answer, so fresh data needs a new call.
void requestOnUser(DWORD request, DWORD definition, const char* failureText) {
    if (SimConnect_RequestDataOnSimObject(g_simConnect, request, definition, SIMCONNECT_OBJECT_ID_USER,
                                          SIMCONNECT_PERIOD_ONCE, 0, 0, 0, 0) != S_OK) {
        core::g_logger.logError(failureText);
        gf_reportSimRequestError();
    }
}

void onUserState(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    UserAircraftState state;
    if (!readBlock(message, state)) return;
    if (state.alt_ft < 0) state.alt_ft = 0;
    const core::Position position{state.lat_deg, state.lon_deg};
    bool teleported = false;
    {
        std::lock_guard lock(g_userStateMutex);
        g_userAircraftState = state;
        // The jump is measured only from a real earlier position; otherwise the first answer of a
        // session would look like a flight from 0/0 and ask for a restart.
        if (!gf_isNoPosition(g_lastUserPosition.lat_deg, g_lastUserPosition.lon_deg))
            teleported = core::gf_distanceNm(g_lastUserPosition, position) > kTeleport_nm;
        g_lastUserPosition = position;
    }
    LinkHost& host = gf_linkHost();
    if (teleported) {
        core::g_logger.log("Teleport");
        host.requestExit(kExitRestart, 45);
    }
    // Looked up outside the lock, so that readers of the state do not wait for the search. The
    // lock is taken again only to compare and store the name.
    const std::string stand = host.nearestStandName(state.lat_deg, state.lon_deg);
    bool changed = false;
    {
        std::lock_guard lock(g_userStateMutex);
        changed = stand != g_userStand;
        g_userStand = stand;
    }
    // The window is touched only when the name differs, not on each answer.
    if (changed) {
        core::g_mainWindow.userStandText.set(stand);
        host.repaintSources();
    }
    g_simEpochTime.exchange(gf_simEpochSeconds(state.zuluYear, state.zuluDayOfYear, state.zuluTime_s));
    g_userObjectId = message.dwObjectID;
}

void onUserOnGround(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    std::int64_t value = 0;
    readBlock(message, value);
    const UserAircraftState state = gf_userAircraftState();
    // The on-ground flag counts only once a real position has arrived; until then it stays
    // unknown. The simulator second is raised in either case.
    if (!gf_isNoPosition(state.lat_deg, state.lon_deg)) {
        g_userOnGround = static_cast<std::uint32_t>(value) != 0;
        g_userOnGroundKnown = true;
    }
    gf_linkHost().raiseSimSecond();
}

void onRestingAttitude(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    double values[2] = {};
    if (!readBlock(message, values)) return;
    gf_postSimEvent({message.dwObjectID, 0, 0, kRestingAttitude, values[0], values[1]});
}

void setAircraftText(const std::string& text) {
    {
        std::lock_guard lock(g_userStateMutex);
        g_userAircraftText = text;
    }
    core::g_mainWindow.userAircraftText.set(text);
    gf_linkHost().repaintSources();
}

// Finds the size of the user's aircraft, trying in turn the model text, its type designator and
// the title. If none of them gives a size, the largest half span in the catalogue is used, so that
// the aircraft is not taken for smaller than it may be.
void deduceUserModel(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    LinkHost& host = gf_linkHost();
    const double maxSize = catalogue::g_maxHalfSpan;
    const std::string atcModel = textOf(message);
    if (atcModel.empty()) {
        setAircraftText(kNoModelText);
        host.setStatusLine("171: No model info from your user aircraft received in SimConnect, CRJ7 is taken instead");
        const double crj7 = catalogue::gf_wingspanOf("CRJ7");
        // A catalogue without this type returns 0, which would make the aircraft a point; the
        // largest size is used then.
        g_userSize = crj7 != 0 ? crj7 : maxSize;
        return;
    }
    const std::string title = gf_userTitle();
    std::string model = gf_modelFromAtcModel(atcModel, title);
    std::string line = "SimConnect: User aircraft model: " + model;
    // These two get the size of an E190 and count as known, without a lookup of their own name.
    if (model.find("camerapod") != std::string::npos || model.find("Crew Vessel") != std::string::npos) {
        g_userModelShown = true;
        core::g_mainWindow.userAircraftOk = true;
        host.repaintSources();
        g_userSize = catalogue::gf_wingspanOf("E190");
        return;
    }
    // Text longer than four characters cannot be a type designator. It gets the largest size
    // straight away, and that value marks it as unknown for the title test below.
    double size = model.size() <= 4 ? catalogue::gf_wingspanOf(model) : maxSize;
    g_userSize = size;
    bool known = size != maxSize;
    if (!known) {
        for (const char* variant : {"A319", "A320", "A321"}) {
            // The title must begin with the maker's name and the variant; 13 is the length of such
            // a text, as in "Aerosoft A320". The same words further on in a title do not count.
            if (title.size() >= 13 && title.rfind(std::string("Aerosoft ") + variant, 0) == 0) {
                model = variant;
                line = "SimConnect: User aircraft model deduced from title: " + model;
                size = catalogue::gf_wingspanOf(model);
                g_userSize = size != 0 ? size : maxSize;
                known = size != 0;
                break;
            }
        }
    }
    core::g_mainWindow.userAircraftOk = known;
    if (known) {
        g_userModelShown = true;
        host.repaintSources();
        // One nautical mile is 1852 metres, so a stored size of 0.01 is written as 18.5 meter.
        line += fmt::format(", half wing span: {:.1F} meter", g_userSize.load() * 1852.0);
    } else {
        g_userModelShown = false;
        host.repaintSources();
        host.setStatusLine("User aircraft wing span unknown, max is taken instead, please report in my Forum!");
    }
    line += fmt::format(", category: {}", core::gf_categoryName(catalogue::gf_typeCategory(model)));
    core::g_logger.logIndented(line);
}

}  // namespace

UserAircraftState gf_userAircraftState() {
    std::lock_guard lock(g_userStateMutex);
    return g_userAircraftState;
}

std::string gf_userStand() {
    std::lock_guard lock(g_userStateMutex);
    return g_userStand;
}

std::string gf_userTitle() {
    std::lock_guard lock(g_userStateMutex);
    return g_userTitle;
}

std::string gf_userAircraftText() {
    std::lock_guard lock(g_userStateMutex);
    return g_userAircraftText;
}

// Returns the state from before the request; the answer comes later and is stored by onUserState.
// The state is copied first, so the two mutexes are not held together here.
UserAircraftState gf_requestUserPosition() {
    const UserAircraftState state = gf_userAircraftState();
    std::lock_guard lock(g_simQueueMutex);
    // Tested under the lock: a connection closed meanwhile has stopped the requests.
    if (!g_simRequestsStopped) requestOnUser(kReqUserState, kDefUserState, "SimConnect request user ac position fails");
    return state;
}

// The title is requested first, since the handler of the model answer reads the stored title. Both
// requests go out under one lock.
void gf_requestUserTitleAndModel() {
    std::lock_guard lock(g_simQueueMutex);
    requestOnUser(kReqUserTitle, kDefUserTitle, "SimConnect request user ac title fails");
    requestOnUser(kReqUserModel, kDefUserModel, "SimConnect reques user ac model fails");
}

void lf_onSimObjectData(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    switch (message.dwRequestID) {
        case kReqRestingAttitude: onRestingAttitude(message); break;
        case kReqUserTitle: lf_onUserTitle(message); break;
        case kReqUserModel: lf_deduceUserModel(message); break;
        case kReqUserOnGround: onUserOnGround(message); break;
        case kReqUserState: onUserState(message); break;
        default: break;
    }
}

void lf_onUserTitle(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    const std::string fullTitle = textOf(message);
    if (fullTitle.empty()) {
        core::g_logger.log("! title of your ac is empty?");
        return;
    }
    const std::string title = gf_cutTitle(fullTitle);
    {
        std::lock_guard lock(g_userStateMutex);
        // Compared after the cut, because the stored title is the cut one; the full text of a long
        // title would differ each time and repaint the window for nothing.
        if (title == g_userTitle) return;
        g_userTitle = title;
        g_userAircraftText = title;
    }
    core::g_mainWindow.userAircraftText.set(title);
    gf_linkHost().repaintSources();
    core::g_logger.logIndented("SimConnect: User aircraft title: " + title);
}

// An error already worded for the user passes through with its own text; any other standard
// exception from the deduction becomes error 73.
void lf_deduceUserModel(const SIMCONNECT_RECV_SIMOBJECT_DATA& message) {
    try {
        deduceUserModel(message);
    } catch (const nwk::UserErrorException&) {
        throw;
    } catch (const std::exception&) {
        throw nwk::UserErrorException(73, "It looks like you have not selected an aircraft as user vehicle");
    }
}

void lf_saveUserStand() {
    LinkHost& host = gf_linkHost();
    // Stores nothing before the first usable on-ground answer, nor while the aircraft moves faster
    // than 2 kt, when the nearest stand may just be one it is passing. An empty stand name keeps
    // the one stored before.
    if (!g_userOnGroundKnown || host.tickUserGroundSpeed_kt() > 2.0) return;
    const UserAircraftState state = gf_userAircraftState();
    const std::string stand = host.nearestStandName(state.lat_deg, state.lon_deg);
    if (!stand.empty()) host.storeUserStand(stand);
}

// The zeros of a state that was never filled lie in this box, edges included. That lets callers
// tell "not yet known" from a real position without a separate flag.
bool gf_isNoPosition(double lat_deg, double lon_deg) {
    return lat_deg >= 0.0 && lat_deg <= 0.0009 && lon_deg >= 0.0 && lon_deg <= 0.05;
}

std::int64_t gf_simEpochSeconds(std::int64_t zuluYear, std::int64_t dayOfYear, std::int64_t zuluTime_s) {
    using namespace std::chrono;
    const sys_days newYear{year{static_cast<int>(zuluYear)} / January / 1};
    // The day of the year starts at 1, hence the subtraction: year 1970, day 2, 3600 s gives 0 + 2
    // - 1 = 1 day, so 86400 + 3600 = 90000.
    const std::int64_t days = newYear.time_since_epoch().count() + dayOfYear - 1;
    return days * 86400 + zuluTime_s;
}

std::string gf_cutTitle(std::string_view title) {
    constexpr std::size_t kMaxTitleBytes = 48;
    if (title.size() <= kMaxTitleBytes) return std::string(title);
    std::size_t cut = kMaxTitleBytes;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
    return std::string(title.substr(0, cut));
}

std::string gf_modelFromAtcModel(std::string_view atcModel, std::string_view userTitle) {
    std::string model(atcModel);
    const std::size_t suffix = atcModel.find(".0.text");
    if (suffix != std::string_view::npos) {
        // The longest candidate is tried first, so a shorter name that happens to end the same way
        // does not win. In "MODEL_A320.0.text" the suffix is at 10, and the four characters from 6
        // on give A320.
        for (std::size_t length : {4u, 3u, 2u}) {
            if (suffix < length) continue;  // the candidate would not fit before the suffix
            const std::string candidate(atcModel.substr(suffix - length, length));
            if (catalogue::gf_isValidModel(candidate)) return candidate;
        }
        // No known type before the suffix: the whole text goes back, and being longer than four
        // characters it leads deduceUserModel to the largest size.
        return model;
    }
    if (model == "737") {
        static constexpr std::pair<const char*, const char*> kVariants[] = {
            {"DG 737-800", "B738"}, {"DG 737-700", "B737"}, {"DG 737-600", "B736"}, {"DG 737-900", "B739"}};
        // A title naming none of the variants leaves the model as "737".
        for (const auto& [text, type] : kVariants)
            if (userTitle.find(text) != std::string_view::npos) return type;
    }
    return model;
}

// Clearing the title makes the next title answer count as new, so the window text is set again.
// The simulator time, the size and the model-shown flag keep their last values until new answers
// replace them.
void gf_resetUserAircraft() {
    std::lock_guard lock(g_userStateMutex);
    g_userAircraftState = {};
    g_lastUserPosition = {};
    g_userStand.clear();
    g_userTitle.clear();
    g_userAircraftText.clear();
    g_userObjectId = 0;
    g_userOnGroundKnown = false;
}

}  // namespace simlink
