// The program's calls on a connection of the simulated simulator.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

#include <pugixml.hpp>

#include "platform/simconnect/sim_messages.h"
#include "platform/simconnect/simulated_simulator.h"

namespace platform {
namespace {

// Starts at 1, so a null handle matches no connection. It is shared by all simulators of the
// process, each with a mutex of its own, hence the atomic.
std::atomic<std::uintptr_t> g_nextToken{1};

// Null becomes an empty string. The cast to unsigned char is needed because std::toupper is
// undefined for negative char values. Callers use it so that event and datum names match in any
// case.
std::string upper(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A handle carries a number to look up in connections_, not an address, so it must not be
// dereferenced.
std::uintptr_t tokenOf(HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// The comparison is exact, so the name must be in upper case already: "Sim" would not be found.
bool isKnownSystemEvent(const std::string& name) {
    static const char* const known[] = {"SIM", "OBJECTADDED", "OBJECTREMOVED", "FRAME", "FLIGHTLOADED",
                                        "1SEC", "4SEC", "6HZ", "PAUSE", "SIMSTART", "SIMSTOP", "CRASHED"};
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; });
}

bool isKnownClientEvent(const std::string& name) {
    static const char* const known[] = {
        "BEACON_LIGHTS_SET", "NAV_LIGHTS_SET", "TAXI_LIGHTS_SET", "STROBES_SET", "LANDING_LIGHTS_SET",
        "CABIN_LIGHTS_SET", "LOGO_LIGHTS_SET", "ALL_LIGHTS_TOGGLE", "FREEZE_LATITUDE_LONGITUDE_SET",
        "FREEZE_ALTITUDE_SET", "FREEZE_ATTITUDE_SET", "FLAPS_SET", "SPOILERS_SET", "GEAR_SET",
        "ENGINE_AUTO_START", "ENGINE_AUTO_SHUTDOWN", "THROTTLE_SET", "PARKING_BRAKES", "PAUSE_TOGGLE"};
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; });
}

// Other bits stay as they are: mask 0101 with bit 0010 becomes 0111 when on, and 0111 with bit
// 0100 becomes 0011 when off.
void setBit(std::int64_t& mask, std::int64_t bit, bool on) { mask = on ? (mask | bit) : (mask & ~bit); }

// Expects a name in upper case. ALL_LIGHTS_TOGGLE ignores the value and flips each light by
// itself, so a mix of lit and dark lights is inverted rather than made uniform.
void applyClientEvent(SimObjectState& object, const std::string& name, DWORD value) {
    // Recorded before the branches, so events without one, such as PARKING_BRAKES and
    // PAUSE_TOGGLE, are still seen in the object's history.
    object.events.push_back({name, value});
    // Lights, freezes and gear take any nonzero value as on; flaps, spoilers and throttle keep the
    // raw value instead.
    const bool on = value != 0;
    if (name == "NAV_LIGHTS_SET") setBit(object.lightMask, kLightNav, on);
    else if (name == "BEACON_LIGHTS_SET") setBit(object.lightMask, kLightBeacon, on);
    else if (name == "LANDING_LIGHTS_SET") setBit(object.lightMask, kLightLanding, on);
    else if (name == "TAXI_LIGHTS_SET") setBit(object.lightMask, kLightTaxi, on);
    else if (name == "STROBES_SET") setBit(object.lightMask, kLightStrobe, on);
    else if (name == "LOGO_LIGHTS_SET") setBit(object.lightMask, kLightLogo, on);
    else if (name == "CABIN_LIGHTS_SET") setBit(object.lightMask, kLightCabin, on);
    else if (name == "ALL_LIGHTS_TOGGLE")
        object.lightMask ^= kLightNav | kLightBeacon | kLightLanding | kLightTaxi | kLightStrobe | kLightLogo | kLightCabin;
    else if (name == "FREEZE_LATITUDE_LONGITUDE_SET") object.frozenLatLon = on;
    else if (name == "FREEZE_ALTITUDE_SET") object.frozenAltitude = on;
    else if (name == "FREEZE_ATTITUDE_SET") object.frozenAttitude = on;
    else if (name == "FLAPS_SET") object.flapsValue = value;
    else if (name == "SPOILERS_SET") object.spoilersValue = value;
    else if (name == "GEAR_SET") object.gearDown = on;
    else if (name == "THROTTLE_SET") object.throttleValue = value;
    else if (name == "ENGINE_AUTO_START") object.engineRunning = true;
    else if (name == "ENGINE_AUTO_SHUTDOWN") object.engineRunning = false;
}

// Great-circle distance by the haversine formula on a sphere of radius 6,371 km. One degree of
// latitude along a meridian gives about 111,195 m.
double distance_m(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kRad = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLon = (lon2 - lon1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // For nearly opposite points rounding can lift the root just above 1, where asin would return
    // NaN; the min prevents that.
    return 2.0 * 6371000.0 * std::asin(std::min(1.0, std::sqrt(a)));
}

// rfind from position 0 is a prefix test, so "PLANE PITCH DEGREES" counts as well as "PLANE
// LATITUDE", while a name with PLANE further in does not.
bool touchesPosition(const std::vector<Datum>& definition) {
    return std::any_of(definition.begin(), definition.end(), [](const Datum& d) {
        return d.name.rfind("PLANE ", 0) == 0;
    });
}

}  // namespace

// A full inbox drops the new message and keeps the older ones. Like the other helpers down to
// recordTrack, this takes no lock itself; the public calls hold mutex_ before they use them.
void SimulatedSimulator::deliver(Connection& connection, Message message) {
    if (connection.inbox.size() < kMaxInbox) connection.inbox.push_back(std::move(message));
}

// The common start of most client calls: it logs the call, spends a planned failure if there is
// one, and advances the packet id. Null means the caller must return E_FAIL. The pointer leads
// into connections_, so it is good only while mutex_ is held.
SimulatedSimulator::Connection* SimulatedSimulator::beginCall(HANDLE handle, const char* function, DWORD id,
                                                              const std::string& text, DWORD value) {
    CallRecord record{function, id, text, value, false};
    const auto it = connections_.find(tokenOf(handle));
    // An unknown or dead connection fails by itself, and the loop then stops before it uses up a
    // planned failure.
    bool fails = it == connections_.end() || !it->second.alive;
    // Failures planned for this function are used before those under the shared key. With one of
    // each, the first call spends its own, the second the shared one, and the third succeeds.
    for (const std::string_view key : {std::string_view(function), std::string_view()}) {
        if (fails) break;
        auto failure = failures_.find(key);
        if (failure != failures_.end() && failure->second > 0) {
            --failure->second;
            fails = true;
        }
    }
    record.failed = fails;
    // Failed calls are logged too, marked by `failed`.
    calls_.push_back(std::move(record));
    if (fails) return nullptr;
    // Only accepted calls advance the id, so a failed call leaves lastSentPacketId's answer as it
    // was.
    ++it->second.packetId;
    return &it->second;
}

void SimulatedSimulator::queueException(Connection& connection, DWORD exception, DWORD index) {
    auto message = gf_makeMessage<SIMCONNECT_RECV_EXCEPTION>(SIMCONNECT_RECV_ID_EXCEPTION);
    message->dwException = exception;
    // beginCall has just raised packetId, so this is the id of the call being answered. The
    // exception must be queued within that same call for the client to match the two.
    message->dwSendID = connection.packetId;
    message->dwIndex = index;
    deliver(connection, std::move(message));
}

// Subscriptions are stored in upper case, so eventName must be too. The message is made anew for
// each subscription because it carries that subscription's event id; a connection with two ids for
// one event gets two messages.
void SimulatedSimulator::queueSystemEvent(const std::string& eventName,
                                          const std::function<Message(DWORD eventId)>& make) {
    for (auto& [token, connection] : connections_) {
        if (!connection.alive) continue;
        for (const auto& [eventId, name] : connection.systemEvents)
            if (name == eventName) deliver(connection, make(eventId));
    }
}

void SimulatedSimulator::queueSimState(Connection& connection, DWORD eventId) {
    auto message = gf_makeMessage<SIMCONNECT_RECV_EVENT>(SIMCONNECT_RECV_ID_EVENT);
    message->uEventID = eventId;
    message->dwData = flightRunning_ ? 1 : 0;
    deliver(connection, std::move(message));
}

void SimulatedSimulator::queueDataAnswer(Connection& connection, const PeriodicRequest& request, bool byType,
                                         DWORD entry, DWORD outOf, const SimObjectState& object) {
    const auto definition = connection.definitions.find(request.defineId);
    // clearDefinition leaves `periodic` alone, so a stored request can outlive its definition; it
    // then yields no answer.
    if (definition == connection.definitions.end()) return;
    // The by-type structure derives from this one, so the code below fills both kinds.
    std::shared_ptr<SIMCONNECT_RECV_SIMOBJECT_DATA> message;
    if (byType)
        message = gf_makeMessage<SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE>(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE);
    else
        message = gf_makeMessage<SIMCONNECT_RECV_SIMOBJECT_DATA>(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
    message->dwRequestID = request.requestId;
    message->dwObjectID = object.objectId;
    message->dwDefineID = request.defineId;
    message->dwentrynumber = entry;
    message->dwoutof = outOf;
    message->dwDefineCount = static_cast<DWORD>(definition->second.size());
    // Taken once, so all data of one answer share the same ground elevation and time.
    const DatumContext context = contextAt(object);
    // Values are packed in the order of the definition, which is how the client must read them.
    for (const Datum& datum : definition->second) gf_appendDatum(message->data, datum, object, context);
    // callDispatch passes dwSize to the handler as the message's length, so it has to include the
    // data.
    message->dwSize += static_cast<DWORD>(message->data.size());
    deliver(connection, std::move(message));
}

// The user's aircraft answers to two ids, the constant and its own, and is not stored in objects_.
// Null means the id is unknown.
SimObjectState* SimulatedSimulator::findObject(DWORD objectId) {
    if (objectId == SIMCONNECT_OBJECT_ID_USER || objectId == user_.objectId) return &user_;
    const auto it = objects_.find(objectId);
    return it == objects_.end() ? nullptr : &it->second;
}

DatumContext SimulatedSimulator::contextAt(const SimObjectState& object) const {
    DatumContext context;
    // Without a terrain function the ground lies at 0 ft everywhere.
    context.groundElevation_ft = terrain_ ? terrain_(object.lat_deg, object.lon_deg) : 0.0;
    context.zulu = zuluNow();
    return context;
}

// The oldest points go first: with a limit of 3, the fourth point pushes out the first.
void SimulatedSimulator::recordTrack(SimObjectState& object, std::int64_t clientTick) {
    object.track.push_back({simTime_us_, object.lat_deg, object.lon_deg, object.alt_ft, object.pitch_rad,
                            object.bank_rad, object.heading_rad, object.verticalSpeed_fps, object.airspeed_kt,
                            clientTick});
    while (object.track.size() > trackLimit_) object.track.pop_front();
}

HRESULT SimulatedSimulator::open(HANDLE* handle, const char* name) {
    std::lock_guard lock(mutex_);
    // Counted before the check, so attempts made while the simulator is not started are included;
    // openCount_ counts only the successful ones.
    ++openAttempts_;
    if (!started_ || handle == nullptr) return E_FAIL;
    const std::uintptr_t token = g_nextToken.fetch_add(1);
    Connection& connection = connections_[token];
    connection.name = name ? name : "";
    auto message = gf_makeMessage<SIMCONNECT_RECV_OPEN>(SIMCONNECT_RECV_ID_OPEN);
    // At most size - 1 characters are copied and the last one is not written, so a name that fills
    // the array relies on the message starting out zeroed.
    std::strncpy(message->szApplicationName, generation_.applicationName.c_str(),
                 sizeof(message->szApplicationName) - 1);
    message->dwApplicationVersionMajor = generation_.versionMajor;
    message->dwApplicationVersionMinor = generation_.versionMinor;
    message->dwApplicationBuildMajor = generation_.buildMajor;
    message->dwApplicationBuildMinor = generation_.buildMinor;
    message->dwSimConnectVersionMajor = generation_.versionMajor;
    // The greeting waits in the inbox, so the client learns of the open connection from its first
    // callDispatch, not from this call.
    deliver(connection, std::move(message));
    ++openCount_;
    *handle = reinterpret_cast<HANDLE>(token);
    // Logged directly rather than through beginCall, so it takes no packet id and planned failures
    // do not apply to it.
    calls_.push_back({"Open", 0, connection.name, 0, false});
    return S_OK;
}

HRESULT SimulatedSimulator::close(HANDLE handle) {
    std::lock_guard lock(mutex_);
    calls_.push_back({"Close", 0, {}, 0, false});
    // Erasing the connection also discards its undelivered messages, subscriptions and
    // definitions. A second close of the same handle returns E_FAIL.
    return connections_.erase(tokenOf(handle)) == 1 ? S_OK : E_FAIL;
}

HRESULT SimulatedSimulator::callDispatch(HANDLE handle, DispatchProc proc, void* context) {
    std::deque<Message> batch;
    {
        std::lock_guard lock(mutex_);
        const auto it = connections_.find(tokenOf(handle));
        if (it == connections_.end()) return E_FAIL;
        // The whole inbox is taken at once. Messages that the handlers cause wait for the next
        // call, so the loop ends, and the batch keeps its messages alive even if a handler closes
        // the connection.
        batch.swap(it->second.inbox);
        // A dead connection still hands out what was queued; the failure shows only once its inbox
        // is empty.
        if (batch.empty() && !it->second.alive) return E_FAIL;
    }
    // The lock is not held here: the handlers call back into the simulator.
    for (const Message& message : batch)
        if (proc) proc(message.get(), message->dwSize, context);
    return S_OK;
}

// Asks about the last call without being one: it is not logged and does not advance the id, which
// beginCall would do.
HRESULT SimulatedSimulator::lastSentPacketId(HANDLE handle, DWORD* packetId) {
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(tokenOf(handle));
    if (it == connections_.end() || packetId == nullptr) return E_FAIL;
    auto failure = failures_.find("GetLastSentPacketID");
    // Only failures planned under this function's own name count here, not those under the shared
    // key.
    if (failure != failures_.end() && failure->second > 0) {
        --failure->second;
        return E_FAIL;
    }
    *packetId = it->second.packetId;
    return S_OK;
}

HRESULT SimulatedSimulator::subscribe(HANDLE handle, DWORD eventId, const char* name) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "SubscribeToSystemEvent", eventId, name ? name : "");
    if (!connection) return E_FAIL;
    const std::string eventName = upper(name);
    if (!isKnownSystemEvent(eventName)) {
        // The call itself succeeds; as with the later checks of this kind, the refusal reaches the
        // client as a message on a later dispatch.
        queueException(*connection, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2);
        return S_OK;
    }
    // Subscribing again with the same id replaces the event it stood for.
    connection->systemEvents[eventId] = eventName;
    // The state is told at once, so that a client joining a running flight knows it.
    if (eventName == "SIM") queueSimState(*connection, eventId);
    return S_OK;
}

HRESULT SimulatedSimulator::unsubscribe(HANDLE handle, DWORD eventId) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "UnsubscribeFromSystemEvent", eventId);
    if (!connection) return E_FAIL;
    // An id without a subscription is no error.
    connection->systemEvents.erase(eventId);
    return S_OK;
}

HRESULT SimulatedSimulator::addToDefinition(HANDLE handle, DWORD defineId, const char* datumName,
                                            const char* unitName, SIMCONNECT_DATATYPE type) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "AddToDataDefinition", defineId, datumName ? datumName : "");
    if (!connection) return E_FAIL;
    // Names are brought to upper case and units to lower case, so the client's spelling of either
    // does not matter.
    std::optional<Datum> datum = gf_makeDatum(upper(datumName), lower(unitName), type);
    if (!datum) {
        queueException(*connection, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2);
        return S_OK;
    }
    // Adding appends, and this order fixes the byte layout for both queueDataAnswer and setData. A
    // refused datum leaves the earlier ones in place.
    connection->definitions[defineId].push_back(std::move(*datum));
    return S_OK;
}

HRESULT SimulatedSimulator::clearDefinition(HANDLE handle, DWORD defineId) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "ClearDataDefinition", defineId);
    if (!connection) return E_FAIL;
    // Later additions under this id start from an empty definition.
    connection->definitions.erase(defineId);
    return S_OK;
}

HRESULT SimulatedSimulator::mapClientEvent(HANDLE handle, DWORD eventId, const char* eventName) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "MapClientEventToSimEvent", eventId, eventName ? eventName : "");
    if (!connection) return E_FAIL;
    const std::string name = upper(eventName);
    if (!isKnownClientEvent(name)) {
        queueException(*connection, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2);
        return S_OK;
    }
    // The mapping belongs to this connection, and mapping the id again replaces it.
    connection->clientEvents[eventId] = name;
    return S_OK;
}

HRESULT SimulatedSimulator::addToGroup(HANDLE handle, DWORD groupId, DWORD eventId) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "AddClientEventToNotificationGroup", groupId, {}, eventId);
    if (!connection) return E_FAIL;
    // The group is created on first use, and the event id is not checked against the mapped ones.
    connection->groups[groupId].insert(eventId);
    return S_OK;
}

HRESULT SimulatedSimulator::setGroupPriority(HANDLE handle, DWORD groupId, DWORD priority) {
    std::lock_guard lock(mutex_);
    // The priority goes into the call log only; no state of the connection depends on it.
    return beginCall(handle, "SetNotificationGroupPriority", groupId, {}, priority) ? S_OK : E_FAIL;
}

HRESULT SimulatedSimulator::requestData(HANDLE handle, DWORD requestId, DWORD defineId, DWORD objectId,
                                        SIMCONNECT_PERIOD period) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "RequestDataOnSimObject", requestId, {}, defineId);
    if (!connection) return E_FAIL;
    const SimObjectState* object = findObject(objectId);
    if (!connection->definitions.contains(defineId) || object == nullptr) {
        // The object decides the index: an unknown object gives 3 even when the definition is
        // missing too, and 2 means that only the definition is unknown.
        queueException(*connection, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, object ? 2 : 3);
        return S_OK;
    }
    // A new request with the same id replaces the old one.
    std::erase_if(connection->periodic, [&](const PeriodicRequest& r) { return r.requestId == requestId; });
    // The last member lies one second ahead, as the first answer is sent below: at 5,000,000 us it
    // is 6,000,000.
    PeriodicRequest request{requestId, defineId, objectId, period, simTime_us_ + 1'000'000};
    // Tested after the old request is erased, so NEVER with a running request's id stops it.
    if (period == SIMCONNECT_PERIOD_NEVER) return S_OK;
    queueDataAnswer(*connection, request, false, 0, 1, *object);
    // A single request is finished by the answer above and is not kept.
    if (period != SIMCONNECT_PERIOD_ONCE) connection->periodic.push_back(request);
    return S_OK;
}

HRESULT SimulatedSimulator::requestDataByType(HANDLE handle, DWORD requestId, DWORD defineId, DWORD radius_m,
                                              SIMCONNECT_SIMOBJECT_TYPE type) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "RequestDataOnSimObjectType", requestId, {}, radius_m);
    if (!connection) return E_FAIL;
    if (!connection->definitions.contains(defineId)) {
        queueException(*connection, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2);
        return S_OK;
    }
    // The user's aircraft comes first whatever the type and radius. The pointers stay good because
    // objects_ does not change while the lock is held.
    std::vector<const SimObjectState*> inRange{&user_};
    for (const auto& [id, object] : objects_) {
        const bool typeFits = type == SIMCONNECT_SIMOBJECT_TYPE_ALL || object.type == type;
        if (typeFits && distance_m(user_.lat_deg, user_.lon_deg, object.lat_deg, object.lon_deg) <= radius_m)
            inRange.push_back(&object);
    }
    // queueDataAnswer reads only the two ids, so the other members are fillers.
    const PeriodicRequest request{requestId, defineId, 0, SIMCONNECT_PERIOD_ONCE, 0};
    // Entries count from 1: the user's aircraft and two others give 1 of 3, 2 of 3 and 3 of 3, by
    // which the client can tell the last one.
    for (std::size_t i = 0; i < inRange.size(); ++i)
        queueDataAnswer(*connection, request, true, static_cast<DWORD>(i + 1), static_cast<DWORD>(inRange.size()),
                        *inRange[i]);
    return S_OK;
}

HRESULT SimulatedSimulator::setData(HANDLE handle, DWORD defineId, DWORD objectId, DWORD arrayCount,
                                    DWORD unitSize, const void* data) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "SetDataOnSimObject", defineId, {}, objectId);
    if (!connection) return E_FAIL;
    const auto definition = connection->definitions.find(defineId);
    SimObjectState* object = findObject(objectId);
    if (definition == connection->definitions.end() || object == nullptr || data == nullptr) {
        queueException(*connection, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, definition == connection->definitions.end() ? 1 : 2);
        return S_OK;
    }
    const std::size_t size = gf_definitionSize(definition->second);
    // The size must match exactly, and at most one element is taken. For two 8-byte values,
    // unitSize 16 passes while 12 is refused, before the object is changed.
    if (unitSize != size || arrayCount > 1) {
        queueException(*connection, SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE, 5);
        return S_OK;
    }
    const auto* bytes = static_cast<const std::byte*>(data);
    std::size_t offset = 0;
    for (const Datum& datum : definition->second) {
        const std::size_t datumSize = gf_datumSize(datum.type).value_or(0);
        // Values are taken in definition order, each from where the previous one ended.
        gf_applyDatum(*object, datum, {bytes + offset, datumSize});
        offset += datumSize;
    }
    // One point per call, added after all values are applied, so a new latitude and longitude
    // never land in separate points. Writes without a "PLANE " datum add none.
    if (touchesPosition(definition->second)) recordTrack(*object, positionTick_);
    return S_OK;
}

HRESULT SimulatedSimulator::transmitClientEvent(HANDLE handle, DWORD objectId, DWORD eventId, DWORD value,
                                                DWORD groupId) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "TransmitClientEvent", objectId, {}, eventId);
    if (!connection) return E_FAIL;
    (void)groupId;  // a mapped event is applied whatever group it is sent with
    // Looked up among the sender's own mappings; the same id may stand for another event on
    // another connection.
    const auto event = connection->clientEvents.find(eventId);
    SimObjectState* object = findObject(objectId);
    if (event == connection->clientEvents.end() || object == nullptr) {
        // An unknown object gives index 1 even when the event is unmapped as well.
        queueException(*connection, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, object ? 2 : 1);
        return S_OK;
    }
    applyClientEvent(*object, event->second, value);
    return S_OK;
}

HRESULT SimulatedSimulator::createAircraft(HANDLE handle, const char* title, const char* tail,
                                           const SIMCONNECT_DATA_INITPOSITION& position, DWORD requestId) {
    std::lock_guard lock(mutex_);
    const std::string titleText = title ? title : "";
    Connection* connection = beginCall(handle, "AICreateNonATCAircraft", requestId, titleText);
    if (!connection) return E_FAIL;
    // Without a list of installed titles any title counts as installed, but refusedTitles_ still
    // applies.
    const bool installed = !installedTitles_ || installedTitles_->contains(titleText);
    if (!installed || refusedTitles_.contains(titleText)) {
        queueException(*connection, SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 1);
        return S_OK;
    }
    // The user's aircraft lives outside objects_ and does not count towards the limit.
    if (objects_.size() >= maxObjects_) {
        queueException(*connection, SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS, 1);
        return S_OK;
    }
    constexpr double kRadPerDeg = std::numbers::pi / 180.0;
    SimObjectState object;
    // Taken after the checks, so a refused creation uses up no id.
    object.objectId = nextObjectId_++;
    object.title = titleText;
    // The tail text is cut to 31 characters.
    object.atcId = std::string(tail ? tail : "").substr(0, 31);
    object.createdByClient = true;
    object.initPosition = position;
    object.lat_deg = position.Latitude;
    object.lon_deg = position.Longitude;
    object.alt_ft = position.Altitude;
    // The initial position gives its angles in degrees while the object keeps radians: a heading
    // of 90 becomes about 1.571.
    object.pitch_rad = position.Pitch * kRadPerDeg;
    object.bank_rad = position.Bank * kRadPerDeg;
    object.heading_rad = position.Heading * kRadPerDeg;
    object.airspeed_kt = position.Airspeed;
    if (position.OnGround != 0) {
        const double ground_ft = terrain_ ? terrain_(object.lat_deg, object.lon_deg) : 0.0;
        // On the ground the given altitude is replaced: ground at 400 ft and a staticCg_ft of 6
        // give 406 ft. The coordinates must be set before this, as the terrain is read there.
        object.alt_ft = ground_ft + object.staticCg_ft;
    }
    // The track starts with the altitude already corrected for the ground.
    recordTrack(object, positionTick_);
    // Kept apart because the object is moved away on the next line and the messages below still
    // need the id.
    const DWORD id = object.objectId;
    objects_.emplace(id, std::move(object));

    auto assigned = gf_makeMessage<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID);
    assigned->dwRequestID = requestId;
    assigned->dwObjectID = id;
    // Only the creator gets the assigned id, and it is queued before OBJECTADDED, so the creator
    // can recognize its own object in that event.
    deliver(*connection, std::move(assigned));
    queueSystemEvent("OBJECTADDED",
                     [&](DWORD eventId) { return gf_makeAddRemove(eventId, id, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT); });
    return S_OK;
}

HRESULT SimulatedSimulator::releaseControl(HANDLE handle, DWORD objectId, DWORD requestId) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "AIReleaseControl", objectId, {}, requestId);
    if (!connection) return E_FAIL;
    // Searched in objects_ directly rather than with findObject, so the user's aircraft cannot be
    // released.
    const auto it = objects_.find(objectId);
    if (it == objects_.end()) {
        queueException(*connection, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1);
        return S_OK;
    }
    it->second.aiControlled = false;
    // The object stays in place, and repeated releases are counted.
    ++it->second.releaseCount;
    return S_OK;
}

HRESULT SimulatedSimulator::removeAiObject(HANDLE handle, DWORD objectId, DWORD requestId) {
    std::lock_guard lock(mutex_);
    Connection* connection = beginCall(handle, "AIRemoveObject", objectId, {}, requestId);
    if (!connection) return E_FAIL;
    // The user's aircraft is not in objects_, so it cannot be removed this way either.
    if (!objects_.contains(objectId)) {
        queueException(*connection, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1);
        return S_OK;
    }
    // Runs under the lock already held here.
    removeLocked(objectId);
    return S_OK;
}

HRESULT SimulatedSimulator::setFlightPlan(HANDLE handle, DWORD objectId, const char* path, DWORD requestId) {
    std::lock_guard lock(mutex_);
    const std::string pathText = path ? path : "";
    Connection* connection = beginCall(handle, "AISetAircraftFlightPlan", objectId, pathText, requestId);
    if (!connection) return E_FAIL;
    const auto it = objects_.find(objectId);
    if (it == objects_.end()) {
        queueException(*connection, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1);
        return S_OK;
    }
    // The extension may be left out.
    pugi::xml_document document;
    // The path is tried as given, then with the ending added: "plans/a" is tried first and
    // "plans/a.pln" second.
    const bool loaded = document.load_file(pathText.c_str()) || document.load_file((pathText + ".pln").c_str());
    const auto plan = loaded ? document.child("SimBase.Document").child("FlightPlan.FlightPlan") : pugi::xml_node{};
    // Covers a file that did not load as well as one without the expected elements, since a
    // missing child is an empty node.
    if (!plan) {
        queueException(*connection, SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED, 2);
        return S_OK;
    }
    // Replaces any earlier plan. The path is kept as the client gave it, without an added ending,
    // and missing elements become empty texts.
    it->second.flightPlan = FlightPlanSeen{pathText, plan.child_value("FPType"), plan.child_value("DepartureID"),
                                           plan.child_value("DestinationID")};
    return S_OK;
}

}  // namespace platform
