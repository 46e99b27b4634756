#pragma once
// The process-wide flags of a run back at their start values. A test that ends a run (or
// whose simulator requests fail until the link asks for an exit) must not leave a later
// test of the same program looking at a run that is ending.
#include "core/exit_request.h"
#include "core/request_flags.h"
#include "core/run_flags.h"
#include "core/week_slot.h"

namespace testsupport {

inline void resetCoreRunFlags() {
    core::g_runningThreads.store(0);
    core::g_exitRequested.store(false);
    core::g_stopRequested.store(false);
    core::g_simSecondFlag.store(false);
    core::g_flightRunning.store(false);
    core::g_readerStopped.store(false);
    core::g_exitCode.store(core::kExitNotYetSet);
    core::g_callsignQueryRequested.store(false);
    core::g_removeAllParkedRequested.store(false);
    core::g_blockCallsignRequested.store(false);
    core::g_noMatchClearRequested.store(false);
    core::g_parkingAdjustRequested.store(false);
    core::g_parkingAdjustRunning.store(false);
    core::g_parkingAdjustArg.store(0);
    core::g_rereadRequested.store(false);
    core::g_feedDataTime.store(0.0);
}

}  // namespace testsupport
