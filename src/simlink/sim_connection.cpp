/*
 * Runs the simulator connection on one thread. SimClient opens it, publishes the handle under
 * g_simQueueMutex, registers the definitions and events, then polls SimConnect, which hands each
 * message to lf_dispatch on that same thread. The handlers update the shared flags, post events
 * for other code, or end the loop by setting g_quitSeen or throwing. A stop leaves through
 * lf_leaveConnection alone, while a closed simulator goes through lf_closeSimConnect, which also
 * requests the program's exit.
 */
#include "simlink/sim_connection.h"

#include <cctype>
#include <chrono>
#include <exception>
#include <thread>

#include <fmt/format.h>

#include "core/errors.h"
#include "core/log.h"
#include "core/time_text.h"
#include "core/main_window.h"
#include "core/product.h"
#include "platform/os/system.h"
#include "platform/simconnect/simconnect_backend.h"
#include "simlink/ids.h"
#include "simlink/link_host.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"

namespace simlink {

HANDLE g_simConnect = nullptr;
std::atomic<bool> g_simConnected{false};
std::atomic<bool> g_simRunning{false};
std::atomic<bool> g_simRunningShown{false};
std::atomic<bool> g_simRequestsStopped{false};
std::atomic<std::int32_t> g_simRequestErrors{0};
std::int32_t g_frameCounter = 0;
std::atomic<float> g_frameRate{0.0f};

namespace {

// Guards g_simulatorText: the connection thread assigns it, and gf_simulatorText copies it out for
// its callers.
std::mutex g_simulatorTextMutex;
std::string g_simulatorText;
// Set by the QUIT message: the dispatch loop then closes the connection.
bool g_quitSeen = false;
constexpr int kDeadConnectionDispatches = 1000;  // about a second of failed dispatch calls

// Changes all copies of the running state together, so that the flags, the window and the host
// agree. The repaint comes last so that it draws the new value.
void setRunning(bool running) {
    g_simRunning.exchange(running);
    g_simRunningShown = running;
    core::g_mainWindow.simReady = running;
    gf_linkHost().setFlightRunning(running);
    gf_linkHost().repaintSources();
}

// A backend that can reach no simulator at all (the simulator's library is missing) is told
// once a run, in the error line and by the simulator lamp; the thread keeps waiting as it
// waits for a simulator that does not run.
void lf_tellBackendProblem(bool& told) {
    // The flag lives in SimClient across all its retries, which limits the message to one. An
    // empty problem text leaves it unset, so a problem that appears on a later attempt is still
    // told.
    if (told) return;
    const std::string problem = platform::gf_simConnectProblem();
    if (problem.empty()) return;
    told = true;
    core::g_mainWindow.simLibraryMissing = true;
    LinkHost& host = gf_linkHost();
    host.repaintSources();
    host.showError(problem);
}

bool runEnding(const std::stop_token& stop) {
    const LinkHost& host = gf_linkHost();
    return stop.stop_requested() || host.exitRequested() || host.stopRequested();
}

// Clears the registrations and closes the connection, without an exit request. On a stop the
// removals still queued are sent first, so that no frozen aircraft stays behind; a closed
// simulator takes its objects with it. A closed connection takes no more requests: they would
// only fail and be counted as request errors until the run ends.
void lf_leaveConnection(bool sendQueuedRemovals) {
    {
        // Sending, clearing and raising g_simRequestsStopped happen under one lock, so another
        // holder of the mutex finds either a connection that is still open for requests or an
        // emptied queue with requests stopped. lf_removeAiObject is called with this lock already
        // held.
        std::lock_guard lock(g_simQueueMutex);
        // Without a connection there is nothing to undo. This lets the catch blocks of SimClient
        // close without knowing whether an open had succeeded.
        if (g_simConnect == nullptr) return;
        if (sendQueuedRemovals && !g_simRequestsStopped)
            for (std::uint32_t objectId : g_removeObjectQueue) lf_removeAiObject(objectId);
        g_removeObjectQueue.clear();
        g_simRequestsStopped = true;
    }
    g_simConnected = false;
    core::g_mainWindow.simConnected = false;
    gf_linkHost().repaintSources();
    // Lists the same eight definitions that lf_setupSimConnect fills; a new definition has to be
    // added in both places.
    for (DWORD def : {kDefUserTitle, kDefUserModel, kDefUserOnGround, kDefAiPosition, kDefUserState,
                      kDefEngineLevers, kDefInRange, kDefRestingAttitude})
        SimConnect_ClearDataDefinition(g_simConnect, def);
    for (DWORD event = kEventSim; event <= kEventFlightLoaded; ++event)
        SimConnect_UnsubscribeFromSystemEvent(g_simConnect, event);
    // A failed close is just logged; the handle is given up either way.
    if (SimConnect_Close(g_simConnect) != S_OK) core::g_logger.logError("SimConnect close failed!");
    // Other threads use the handle under this mutex, so it is set to null under it too. The lock
    // is not held during the clearing and closing calls above.
    std::lock_guard lock(g_simQueueMutex);
    g_simConnect = nullptr;
}

}  // namespace

std::string gf_simulatorText() {
    std::lock_guard lock(g_simulatorTextMutex);
    return g_simulatorText;
}

SimClientWaits gf_realTimeWaits() {
    SimClientWaits waits;
    // The second between attempts is slept in short slices that look at the stop token, not in a
    // condition variable's stop-token wait: under Wine the cross-built library's stop-token wait
    // hung a join now and then, and a stop here is the program closing.
    waits.beforeRetry = [](std::stop_token stop) {
        // A stop is noticed after about one slice, 20 ms, instead of the full second. The steady
        // clock keeps the deadline unaffected by changes to the system time.
        constexpr auto kSlice = std::chrono::milliseconds(20);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(kSlice);
    };
    // The token is ignored here because the wait is just 1 ms and the dispatch loop checks it
    // before the next call.
    waits.betweenDispatches = [](std::stop_token) {
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    };
    return waits;
}

void SimClient(std::stop_token stop) { SimClient(stop, gf_realTimeWaits()); }

// The catch blocks swallow what they catch, so the stand is saved and the thread count taken back
// after a failure as well as after a normal end.
void SimClient(std::stop_token stop, const SimClientWaits& waits) {
    LinkHost& host = gf_linkHost();
    host.countThread(+1);
    // A value left from an earlier run would skip the dispatch loop after the next open and close
    // the new connection at once.
    g_quitSeen = false;
    try {
        bool firstPass = true;
        bool problemTold = false;
        while (!runEnding(stop)) {
            if (firstPass) {
                firstPass = false;
                host.setStatusLine(fmt::format("Waiting for MSFS {} ...", host.msfs2020Selected() ? "2020" : "2024"));
                core::g_logger.flush();
                host.repaintStatus();
            }
            HANDLE handle = nullptr;
            // No window or event handle is passed, so messages are fetched by polling
            // SimConnect_CallDispatch. The temporary string lives until the call has returned.
            if (SimConnect_Open(&handle, std::string(core::kProductShortName).c_str(), nullptr, 0, nullptr, 0) != S_OK) {
                lf_tellBackendProblem(problemTold);
                waits.beforeRetry(stop);
                continue;
            }
            {
                // The handle becomes visible to other threads only after a successful open, and
                // before the registrations, which read g_simConnect themselves.
                std::lock_guard lock(g_simQueueMutex);
                g_simConnect = handle;
            }
            lf_setupSimConnect();
            {
                const platform::TimerResolutionGuard resolution(1);  // the 1 ms dispatch cadence
                int failedDispatches = 0;
                // An open connection is left by the stop token or g_quitSeen; the host's exit and
                // stop flags are looked at by runEnding in the outer loop.
                while (!stop.stop_requested() && !g_quitSeen) {
                    const bool dispatched = SimConnect_CallDispatch(g_simConnect, lf_dispatch, nullptr) == S_OK;
                    // A connection that stays dead for a second is a closed simulator, QUIT or not.
                    failedDispatches = dispatched ? 0 : failedDispatches + 1;
                    // The count is of failures in a row: after 999 failures one good call sets it
                    // back to 0. Setting g_quitSeen sends a dead connection down the same path as
                    // a QUIT message.
                    if (failedDispatches >= kDeadConnectionDispatches) g_quitSeen = true;
                    if (g_quitSeen) break;
                    waits.betweenDispatches(stop);
                }
            }
            if (g_quitSeen) {
                // The simulator closed: end the run rather than dispatch a dead connection.
                lf_closeSimConnect();
                break;
            }
            // Reached when the stop token ended the dispatch loop. The outer condition then fails
            // too, so no new connection is opened.
            lf_leaveConnection(/*sendQueuedRemovals=*/true);
        }
    } catch (const nwk::UserErrorException& e) {
        host.showError(e.what());
    } catch (const std::exception& e) {
        host.showError(e.what());
        setRunning(false);
        lf_closeSimConnect();
    } catch (...) {
        host.showError(fmt::format("Exception in {}", "SimClient"));
        setRunning(false);
        lf_closeSimConnect();
    }
    lf_saveUserStand();
    host.countThread(-1);
}

// Called from within SimConnect_CallDispatch, on the connection thread. The message is a common
// header whose dwID tells the real structure, so each cast holds just for its own case. What a
// handler throws is caught in SimClient, outside the retry loop, and so ends the thread.
void lf_dispatch(SIMCONNECT_RECV* message, DWORD, void*) {
    if (message == nullptr) return;
    switch (message->dwID) {
        case SIMCONNECT_RECV_ID_EXCEPTION:
            lf_onSimException(*static_cast<SIMCONNECT_RECV_EXCEPTION*>(message));
            break;
        case SIMCONNECT_RECV_ID_OPEN: lf_onSimOpen(*static_cast<SIMCONNECT_RECV_OPEN*>(message)); break;
        case SIMCONNECT_RECV_ID_QUIT:
            setRunning(false);
            // Only marks the end: the connection must not be closed from inside its own dispatch
            // call, so SimClient closes it after the call returns.
            g_quitSeen = true;
            break;
        case SIMCONNECT_RECV_ID_EVENT: {
            const auto& event = *static_cast<SIMCONNECT_RECV_EVENT*>(message);
            if (event.uEventID == kEventSim) {
                // The event's data is 1 when the flight starts to run; other values count as
                // stopped.
                setRunning(event.dwData == 1);
            } else if (event.uEventID == kEventFlightLoaded) {
                core::g_logger.logError("Flight loaded");
                lf_saveUserStand();
                gf_linkHost().requestExit(kExitRestart, 45);
            }
            break;
        }
        case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE: {
            const auto& event = *static_cast<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE*>(message);
            if (event.eObjType != SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT) break;
            // Ids up to and including the user's own are passed over. With g_userObjectId at 1, an
            // added object 1 is ignored and object 2 is recorded.
            if (event.uEventID == kEventObjectAdded && event.dwData > g_userObjectId) {
                lf_addObjectId(event.dwData);
            } else if (event.uEventID == kEventObjectRemoved) {
                // The first field carries the simulator's object id. A refused create has no such
                // id and is posted with 0 there and its pending id in the second field.
                gf_postSimEvent({event.dwData, 0, 0, kRemovedBySim, 0, 0});
            }
            break;
        }
        case SIMCONNECT_RECV_ID_EVENT_FILENAME:
            core::g_logger.logError("New file loaded");
            lf_saveUserStand();
            gf_linkHost().requestExit(kExitRestart, 45);
            break;
        case SIMCONNECT_RECV_ID_EVENT_FRAME:
            // The frame event paces the queued sending, one round per simulator frame.
            lf_sendQueuedOnFrame();
            // Publishes the rate on each 30th frame, about once a second at 30 frames per second,
            // and starts counting again from 0.
            if (++g_frameCounter >= 30) {
                g_frameCounter = 0;
                g_frameRate.exchange(static_cast<SIMCONNECT_RECV_EVENT_FRAME*>(message)->fFrameRate);
            }
            break;
        case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
            lf_onSimObjectData(*static_cast<SIMCONNECT_RECV_SIMOBJECT_DATA*>(message));
            break;
        case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE:
            lf_onAircraftInRange(*static_cast<SIMCONNECT_RECV_SIMOBJECT_DATA*>(message));
            break;
        // Expected messages that need no action are listed so that they do not reach the
        // unknown-message log line below.
        case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID:
        case SIMCONNECT_RECV_ID_CLIENT_DATA:
        case 27: break;
        default: core::g_logger.logf("! Unknown Dispatch dwID {}", message->dwID);
    }
}

std::string gf_filteredSimulatorName(const char* applicationName) {
    std::string name;
    for (const char* p = applicationName; p && *p; ++p) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for non-ASCII bytes, hence the unsigned conversion. "Sun-Rise!" becomes "SunRise"; a
        // null pointer gives an empty name.
        const auto c = static_cast<unsigned char>(*p);
        if (std::isalnum(c) || std::isspace(c)) name += static_cast<char>(c);
    }
    return name;
}

void lf_onSimOpen(const SIMCONNECT_RECV_OPEN& open) {
    LinkHost& host = gf_linkHost();
    // An unnamed OPEN message returns before g_simConnected is set, so the link does not count as
    // connected.
    if (open.szApplicationName[0] == '\0') {
        core::g_logger.log("! Simulator name empty?");
        return;
    }
    g_simConnected = true;
    core::g_mainWindow.simConnected = true;
    host.repaintSources();
    const std::string name = gf_filteredSimulatorName(open.szApplicationName);
    const bool selected2020 = host.msfs2020Selected();
    std::string text;
    // The filtered name is compared exactly, including case. A simulator that differs from the
    // selected one, or an unknown name, throws: SimClient shows the text and the thread ends
    // instead of retrying.
    if (name == "KittyHawk") {
        if (!selected2020)
            throw nwk::UserErrorException(
                71, fmt::format("MSFS 2020 is running ..., switch Sim or toggle the Community checkbox of {}",
                                core::kProductShortName));
        text = fmt::format("MSFS 2020 ({}.{}.{}.{})", open.dwApplicationVersionMajor, open.dwApplicationVersionMinor,
                           open.dwApplicationBuildMajor, open.dwApplicationBuildMinor);
    } else if (name == "SunRise") {
        if (selected2020)
            throw nwk::UserErrorException(
                71, fmt::format("MSFS 2024 is running ..., switch Sim or toggle the Community checkbox of {}",
                                core::kProductShortName));
        text = "MSFS 2024";
    } else {
        throw nwk::UserErrorException(77, fmt::format("\"{}\" not being MSFS 2020 or MSFS 2024 connects ... ? ", name));
    }
    core::g_logger.log(text + " connected ");
    {
        std::lock_guard lock(g_simulatorTextMutex);
        g_simulatorText = text;
    }
    core::g_mainWindow.simulatorText.set(text);
    host.repaintSources();
    // Clears the "Waiting for MSFS" line that SimClient put up before its first attempt.
    host.setStatusLine("");
}

// SimConnect reports a failed call later, as a message, so the failure is handled here and not
// where the call was made.
void lf_onSimException(const SIMCONNECT_RECV_EXCEPTION& exception) {
    switch (exception.dwException) {
        case SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID: {
            const UserAircraftState state = gf_userAircraftState();
            // The error is logged just when the user's coordinates count as a position; while
            // gf_isNoPosition holds it is dropped.
            if (!gf_isNoPosition(state.lat_deg, state.lon_deg))
                core::g_logger.logError("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID");
            break;
        }
        case SIMCONNECT_EXCEPTION_VERSION_MISMATCH:
            throw nwk::UserErrorException(95, fmt::format("Simconnect Version Mismatch, dwindex: {} ", exception.dwIndex));
        case SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS:
            gf_linkHost().setStatusLine("SimConnect: too many objects (max 1000)");
            break;
        case SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE: core::g_logger.log("SIMCON EXCEP 19"); break;
        case SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED: {
            // dwSendID is the packet number of the call that failed, which leads back to the
            // create request waiting under that number. An id of 0 means that none was found, and
            // then no event is posted.
            const PendingCreate pending = lf_takePendingCreateByPacket(exception.dwSendID);
            if (pending.id != 0) gf_postSimEvent({0, pending.id, 0, kCreateRefused, 0, 0});
            break;
        }
        case SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED:
            core::g_logger.logError("Simconnect Exception: load flight plan failed");
            break;
        case SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE: core::g_logger.log("SIMCON EXCEP 24"); break;
        default: core::g_logger.logErrorf("SIMCON EXCEP {}", exception.dwException);
    }
}

// The connection is closed before the exit is requested. If an exit is already being carried out,
// its reason and delay are left as they are.
void lf_closeSimConnect() {
    lf_leaveConnection(/*sendQueuedRemovals=*/false);
    LinkHost& host = gf_linkHost();
    if (!host.exitRequested()) {
        core::g_logger.logf("{} Flight Simulator no longer connected, {} will stop ...", core::gf_nowText(),
                            core::kProductShortName);
        host.requestExit(kExitSimWasClosed, 0);
    }
}

void gf_reportSimRequestError() {
    // The atomic increment gives each caller its own count, even when threads fail together.
    // Errors 1 and 2 return below; the third and each later one update the status line and request
    // the restart again.
    const std::int32_t errors = ++g_simRequestErrors;
    if (errors < 3) return;
    gf_linkHost().setStatusLine(fmt::format("SimConnect request error {}, see Log.txt", errors));
    g_simRequestsStopped = true;
    gf_linkHost().requestExit(kExitRestart, 10);
}

// Meant for the time between runs, when no connection thread is active: g_frameCounter is a plain
// integer that the thread also writes. g_quitSeen is reset by SimClient itself.
void gf_resetSimConnection() {
    std::lock_guard lock(g_simulatorTextMutex);
    g_simulatorText.clear();
    g_simConnected = false;
    g_simRunning = false;
    g_simRunningShown = false;
    g_simRequestsStopped = false;
    g_simRequestErrors = 0;
    g_frameCounter = 0;
    g_frameRate = 0.0f;
}

}  // namespace simlink
