#pragma once
// A working folder, the download stand-in on 127.0.0.1, the log and the parameters of one
// test, with the update host pointed at them; status lines are collected.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"
#include "support/temp_folder.h"
#include "update_standin.h"
#include "updates/update_host.h"

namespace updatetest {

struct StatusLine {
    std::string text;
    bool logged = false;
    bool operator==(const StatusLine&) const = default;
};

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        updates::UpdateHost& host = updates::gf_updateHost();
        host.workFolder = [this] { return work.path(); };
        host.serverBase = [this] { return baseUrl; };
        host.setStatusLine = [this](std::string_view text, bool alsoLog) {
            statusLines.push_back({std::string(text), alsoLog});
            if (alsoLog) core::g_logger.log(text);  // as the main window's status line does
        };
        host.findPublisher = [](std::string_view path) {
            return path.find("PubA/") != std::string_view::npos ? std::string("PubA") : std::string("unknown");
        };
        host.cancelled = [] { return false; };
        baseUrl = server.baseUrl() + "/";
        std::filesystem::create_directories(work / "input");
        std::filesystem::create_directories(work / "docs");
    }
    void TearDown() override {
        updates::gf_resetUpdateHost();
        server.stop();
    }

    // The address of a port where nothing listens any more.
    static std::string closedPortUrl() {
        standin::UpdateStandIn gone;
        gone.start();
        const std::string url = gone.baseUrl();
        gone.stop();
        return url;
    }

    std::string log() const { return logCapture.text(); }
    std::vector<std::string> statusTexts() const {
        std::vector<std::string> texts;
        for (const auto& line : statusLines) texts.push_back(line.text);
        return texts;
    }

    testsupport::TempFolder work;
    testsupport::ParameterSandbox parameters;
    testsupport::LogCapture logCapture;
    standin::UpdateStandIn server;
    std::string baseUrl;
    std::vector<StatusLine> statusLines;
};

}  // namespace updatetest
