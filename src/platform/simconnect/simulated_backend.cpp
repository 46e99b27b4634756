// The simulated simulator behind the SimConnect_* functions: the backend passes each call on
// (the simulated simulator has no use for the extra arguments of the library's functions).
#include "platform/simconnect/simconnect_backend.h"
#include "platform/simconnect/simulated_simulator.h"

namespace platform {
namespace {

// Adapter that turns the backend interface into calls on a shared SimulatedSimulator and returns
// the simulator's own result. It keeps no other state. Parameters without a name are the ones it
// drops. sim_ is used without a null check, which holds because gf_installSimulator never wraps a
// null simulator.
class SimulatedBackend final : public SimConnectBackend {
public:
    explicit SimulatedBackend(std::shared_ptr<SimulatedSimulator> simulator) : sim_(std::move(simulator)) {}

    // Gives a reference to the member; gf_installedSimulator copies it and so hands its caller a
    // share in the ownership.
    const std::shared_ptr<SimulatedSimulator>& simulator() const { return sim_; }

    // SimConnectLibrary does not override this one: the tick is a note for the simulated simulator
    // and not a SimConnect call.
    void notePositionTick(std::int64_t tick) override { sim_->notePositionTick(tick); }

    HRESULT open(HANDLE* handle, const char* name, void*, DWORD, HANDLE, DWORD) override {
        return sim_->open(handle, name);
    }
    HRESULT close(HANDLE handle) override { return sim_->close(handle); }
    // The procedure goes through directly, without a relay: the simulator already builds the
    // layer's own message structures, so there is nothing to translate.
    HRESULT callDispatch(HANDLE handle, DispatchProc proc, void* context) override {
        return sim_->callDispatch(handle, proc, context);
    }
    HRESULT getLastSentPacketId(HANDLE handle, DWORD* packetId) override {
        return sim_->lastSentPacketId(handle, packetId);
    }
    HRESULT subscribeToSystemEvent(HANDLE handle, DWORD eventId, const char* name) override {
        return sim_->subscribe(handle, eventId, name);
    }
    HRESULT unsubscribeFromSystemEvent(HANDLE handle, DWORD eventId) override {
        return sim_->unsubscribe(handle, eventId);
    }
    // The epsilon and the datum id are dropped, so a definition made here carries no change
    // threshold.
    HRESULT addToDataDefinition(HANDLE handle, DWORD defineId, const char* datumName, const char* unitsName,
                                SIMCONNECT_DATATYPE datumType, float, DWORD) override {
        return sim_->addToDefinition(handle, defineId, datumName, unitsName, datumType);
    }
    HRESULT clearDataDefinition(HANDLE handle, DWORD defineId) override {
        return sim_->clearDefinition(handle, defineId);
    }
    HRESULT mapClientEventToSimEvent(HANDLE handle, DWORD eventId, const char* eventName) override {
        return sim_->mapClientEvent(handle, eventId, eventName);
    }
    // Whether the event is maskable is dropped.
    HRESULT addClientEventToNotificationGroup(HANDLE handle, DWORD groupId, DWORD eventId, bool) override {
        return sim_->addToGroup(handle, groupId, eventId);
    }
    HRESULT setNotificationGroupPriority(HANDLE handle, DWORD groupId, DWORD priority) override {
        return sim_->setGroupPriority(handle, groupId, priority);
    }
    // Flags, origin, interval and limit are dropped; only the period reaches the simulator, so a
    // caller cannot thin out or bound the answers with them here.
    HRESULT requestDataOnSimObject(HANDLE handle, DWORD requestId, DWORD defineId, DWORD objectId,
                                   SIMCONNECT_PERIOD period, DWORD, DWORD, DWORD, DWORD) override {
        return sim_->requestData(handle, requestId, defineId, objectId, period);
    }
    HRESULT requestDataOnSimObjectType(HANDLE handle, DWORD requestId, DWORD defineId, DWORD radius_m,
                                       SIMCONNECT_SIMOBJECT_TYPE type) override {
        return sim_->requestDataByType(handle, requestId, defineId, radius_m, type);
    }
    // Only the flags are dropped; the count, the unit size and the buffer must still agree with
    // each other.
    HRESULT setDataOnSimObject(HANDLE handle, DWORD defineId, DWORD objectId, DWORD, DWORD arrayCount,
                               DWORD unitSize, void* data) override {
        return sim_->setData(handle, defineId, objectId, arrayCount, unitSize, data);
    }
    HRESULT transmitClientEvent(HANDLE handle, DWORD objectId, DWORD eventId, DWORD value, DWORD groupId,
                                DWORD) override {
        return sim_->transmitClientEvent(handle, objectId, eventId, value, groupId);
    }
    HRESULT aiCreateNonAtcAircraft(HANDLE handle, const char* title, const char* tailNumber,
                                   const SIMCONNECT_DATA_INITPOSITION& position, DWORD requestId) override {
        return sim_->createAircraft(handle, title, tailNumber, position, requestId);
    }
    HRESULT aiReleaseControl(HANDLE handle, DWORD objectId, DWORD requestId) override {
        return sim_->releaseControl(handle, objectId, requestId);
    }
    HRESULT aiRemoveObject(HANDLE handle, DWORD objectId, DWORD requestId) override {
        return sim_->removeAiObject(handle, objectId, requestId);
    }
    HRESULT aiSetAircraftFlightPlan(HANDLE handle, DWORD objectId, const char* path, DWORD requestId) override {
        return sim_->setFlightPlan(handle, objectId, path, requestId);
    }

private:
    std::shared_ptr<SimulatedSimulator> sim_;
};

}  // namespace

// A null simulator installs a null backend instead of a wrapper around nothing. Otherwise the
// wrapper takes over the pointer passed in and shares ownership with the other holders.
void gf_installSimulator(std::shared_ptr<SimulatedSimulator> simulator) {
    gf_installSimConnectBackend(simulator ? std::make_shared<SimulatedBackend>(std::move(simulator)) : nullptr);
}

// The cast gives null both when no backend is installed and when another kind is, such as
// SimConnectLibrary, so a caller must be ready for null even though a backend exists.
std::shared_ptr<SimulatedSimulator> gf_installedSimulator() {
    const auto backend = std::dynamic_pointer_cast<SimulatedBackend>(gf_installedSimConnectBackend());
    return backend ? backend->simulator() : nullptr;
}

}  // namespace platform
