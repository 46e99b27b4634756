#pragma once
// A working folder, the download stand-in on 127.0.0.1, the log and the parameters of one
// test, with the update host pointed at them; status lines are collected.
#include <filesystem>
#include <map>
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

// Version documents that are no version, though each holds digits a lax reader took for one:
// 214748.6.8, 12345.7.9, 2026.12.14, the date of a JSON document cut short, 1.4.0 from
// 1e400, and the last of a repeated key's values (1.0.0: the archive's base version; 2.1.0);
// numbers not written with digits only (100.2.3 from 1e2, 1.2.3 from 1.0, 1E0 and 10e-1); a
// version behind a no-break space, which looks like a blank and is none.
inline const std::vector<std::string> kNoVersionDocuments = {
    "2147483648\n",
    "123456789\n",
    "2026-12-14 build 7\n",
    R"({"major":1,"minor":1,"released":"2026-12-14")",
    R"({"major":1e400,"minor":1,"patch":0})",
    R"({"major":1,"minor":1,"patch":0,"minor":0})",
    R"({"major":1,"major":2,"minor":1,"patch":0})",
    "{\"major\":1e2,\"minor\":2,\"patch\":3}\n",
    R"({"major":1.0,"minor":2,"patch":3})",
    R"({"major":1E0,"minor":2,"patch":3})",
    "{\"major\":10e-1,\"minor\":2,\"patch\":3}\r\n",
    "\xC2\xA0" "1.2.3\n",
    "\xEF\xBB\xBF" "\xC2\xA0" "1.2.3\r\n",
};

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
    // Every file of the working folder and parameters.xml, with its bytes.
    std::map<std::filesystem::path, std::string> files() const {
        std::map<std::filesystem::path, std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(work.path()))
            all[entry.path()] = entry.is_regular_file() ? testsupport::readFile(entry.path()) : "<folder>";
        if (std::filesystem::exists(parameters.file())) all[parameters.file()] = testsupport::readFile(parameters.file());
        return all;
    }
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
