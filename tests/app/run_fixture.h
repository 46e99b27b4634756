#pragma once
// A run with a driven clock, recording services, its own parameters.xml and log,
// and every process-wide flag of a run back at its start value.
#include <gtest/gtest.h>

#include "core/exit_request.h"
#include "core/request_flags.h"
#include "app/main_loop.h"
#include "app/run_context.h"
#include "core/run_flags.h"
#include "core/week_slot.h"
#include "driven_clock.h"
#include "recording_services.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/run_flags.h"

namespace testsupport {

inline void resetRunFlags() {
    resetCoreRunFlags();
    core::gf_resetMainLoopState();
}

class RunFixture : public ::testing::Test {
protected:
    RunFixture() {
        resetRunFlags();
        services.work = parameters.folder();
        core::gf_setRunContext(clock, services);
        // Requests are recorded here instead of starting the exit thread.
        core::gf_setExitSequence([this](int seconds) {
            std::lock_guard lock(exitMutex);
            exitStarts.push_back({core::g_exitCode.load(), seconds});
        });
    }
    ~RunFixture() override {
        core::gf_setExitSequence({});
        resetRunFlags();
    }

    struct ExitStart {
        core::ExitCode code;
        int seconds;
        bool operator==(const ExitStart&) const = default;
    };
    std::vector<ExitStart> startedExits() {
        std::lock_guard lock(exitMutex);
        return exitStarts;
    }

    ParameterSandbox parameters;
    LogCapture log;
    DrivenClock clock;
    RecordingServices services;
    std::mutex exitMutex;
    std::vector<ExitStart> exitStarts;
};

inline void PrintTo(const std::vector<std::string>& calls, std::ostream* os) {
    for (const auto& c : calls) *os << "\n  " << c;
}

}  // namespace testsupport
