// The service key: RealTraffic.lic in the user's roaming folder (the service's own application)
// or in the working folder, its reading, and the clear errors of a file without a usable key.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "core/errors.h"
#include "feed/feed_steps.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::writeFile;

// Both keys share their first group, so one search for 0F1E2D3C finds either of them in an error
// text. They differ in the last character, which tells their masked forms apart: 000A and 000B.
constexpr const char* kKeyA = "0F1E2D3C-AAAA-4000-8000-00000000000A";
constexpr const char* kKeyB = "0F1E2D3C-BBBB-4000-8000-00000000000B";
// What the start-up writes when the working folder has no key file.
constexpr const char* kTemplate = R"({"License":"fill in your license here","Name":"not relevant"})";

// The key is pasted in without JSON escaping, which works for keys of hex digits and hyphens.
std::string keyFile(const char* key) { return std::string(R"({"License":")") + key + "\"}"; }

// The code and text of the user error a call raised; nullopt when none.
template <typename F>
std::optional<std::string> userError(F&& call) {
    // Only the user error is caught here. An exception of another type passes through and fails
    // the test, so a raw parser exception cannot pass for a clear error.
    try {
        call();
    } catch (const nwk::UserErrorException& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// A missing file is no error and gives an empty key, while a file that exists but holds no usable
// key raises error 901. The caller can thus tell "not there" from "there but broken".
TEST(ReadRtKeyFile, KeyOrAClearError) {
    struct Case {
        std::string name;
        std::optional<std::string> content;  // nullopt: no file
        std::string key;                     // the key read
        std::string problem;                 // part of the 901 text; empty: no error
    };
    const std::vector<Case> cases = {
        {"one line", keyFile(kKeyA), kKeyA, ""},
        {"written over several lines", std::string("{\n  \"License\": \"") + kKeyA + "\",\n  \"Name\": \"x\"\n}\n", kKeyA,
         ""},
        {"no file", std::nullopt, "", ""},
        {"an empty file", "", "", "the file is empty"},
        {"blank lines only", "\n \n", "", "the file is empty"},
        {"no JSON", "License=ABC", "", "parse error"},
        // The error reaches the window and Log.txt: it quotes no part of the key.
        {"a key without its closing quote", std::string(R"({"License":")") + kKeyA + "\n", "", "parse error at byte"},
        {"a key without the closing brace", keyFile(kKeyA).substr(0, keyFile(kKeyA).size() - 1), "", "parse error at byte"},
        {"no License member", R"({"Licence":"ABC"})", "", "no \"License\" member"},
        {"a null License", R"({"License":null})", "", "no \"License\" member"},
        {"a License that is no text", R"({"License":12345})", "", "type must be string"},
        {"an empty License", R"({"License":""})", "", "the license is empty"},
        {"the template", kTemplate, "", "the license is not filled in yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const fs::path file = folder / "RealTraffic.lic";
        // Without content no file is written at all, which is a different case from the empty
        // string, where an empty file exists.
        if (c.content) writeFile(file, *c.content);
        std::string key;
        const auto error = userError([&] { key = feed::lf_readRtKeyFile(file); });
        // Checked before the branches, so an unexpected error is searched for the key as well.
        if (error) {
            EXPECT_EQ(error->find("0F1E2D3C"), std::string::npos) << "the key in the error: " << *error;
        }
        if (c.problem.empty()) {
            // The streamed *error is evaluated only when the expectation fails, that is, when
            // error holds a value.
            EXPECT_FALSE(error) << *error;
            EXPECT_EQ(key, c.key);
        } else {
            // ASSERT leaves the test at once, because the lines below dereference error; the
            // remaining rows are then not run.
            ASSERT_TRUE(error);
            EXPECT_NE(error->find("901"), std::string::npos) << *error;
            EXPECT_NE(error->find("no license found in " + file.string()), std::string::npos) << *error;
            EXPECT_NE(error->find(c.problem), std::string::npos) << *error;
        }
    }
}

// The user's copy goes first, and the working folder's file counts as a rival only when it holds a
// different real key. The template is no rival beside a good user's copy, but alone it ends in
// 901, just like no file. A broken user's copy also ends in 901, even with a good file beside it:
// there is no silent fallback.
TEST(LocateRtKey, WhichFileGivesTheKey) {
    struct Case {
        std::string name;
        std::optional<std::string> userCopy;   // the roaming folder's file (A)
        std::optional<std::string> localFile;  // the working folder's file (B)
        std::string key;
        std::string takenFrom;  // "A" or "B"; empty: an error
        int errorCode = 0;
    };
    const std::vector<Case> cases = {
        {"only the working folder's", std::nullopt, keyFile(kKeyB), kKeyB, "B"},
        {"only the user's copy", keyFile(kKeyA), std::nullopt, kKeyA, "A"},
        {"the same key twice", keyFile(kKeyA), keyFile(kKeyA), kKeyA, "A"},
        {"the user's copy beside the template", keyFile(kKeyA), kTemplate, kKeyA, "A"},
        {"two different keys", keyFile(kKeyA), keyFile(kKeyB), "", "", 900},
        {"only the template", std::nullopt, kTemplate, "", "", 901},
        {"no file at all", std::nullopt, std::nullopt, "", "", 901},
        {"a broken user's copy beside a good file", "{", keyFile(kKeyB), "", "", 901},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capture and folder are made anew for each row, so neither files nor log lines of an
        // earlier row can satisfy this one.
        testsupport::LogCapture log;
        testsupport::TempFolder folder;
        const fs::path a = folder / "roaming/InsideSystems/RealTraffic.lic";
        const fs::path b = folder / "work/RealTraffic.lic";
        if (c.userCopy) writeFile(a, *c.userCopy);
        if (c.localFile) writeFile(b, *c.localFile);
        std::string key;
        const auto error = userError([&] { key = feed::lf_locateRtKey(a, b); });
        if (c.errorCode != 0) {
            ASSERT_TRUE(error);
            EXPECT_NE(error->find(std::to_string(c.errorCode)), std::string::npos) << *error;
        } else {
            ASSERT_FALSE(error) << *error;
            EXPECT_EQ(key, c.key);
            // When both files hold the same key, the log must still name the user's copy, so that
            // row expects A.
            const fs::path& used = c.takenFrom == "A" ? a : b;
            EXPECT_NE(log.text().find("Your RealTraffic license was taken from \"" + used.string() + "\""),
                      std::string::npos);
        }
        // The conflict is explained in the log, with both paths and masked keys. Only the last
        // four characters stay readable: 00000000000A becomes ********000A. That is enough to tell
        // the files apart.
        if (c.errorCode == 900) {
            const std::string text = log.text();
            EXPECT_NE(text.find("\n===> Two different RT licenses found:"), std::string::npos) << text;
            EXPECT_NE(text.find("\"" + a.string() + "\" with \"********-****-****-****-********000A\""),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("\"" + b.string() + "\" with \"********-****-****-****-********000B\""),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("Delete the one that is outdated"), std::string::npos);
            EXPECT_EQ(text.find(kKeyA), std::string::npos) << "a key never reaches the log whole";
            EXPECT_EQ(text.find(kKeyB), std::string::npos);
        }
    }
}

// The roaming folder and the working folder of a test, restored afterwards.
class KeyFolders {
public:
    // The old working folder is read in the initializer list, before the body changes it. folder_
    // is declared first and so already exists when the body creates its subfolders.
    KeyFolders() : previousWork_(fs::current_path()) {
        // Copied into a string, because the pointer from getenv may become invalid once the
        // variable is set below. A variable that was not set leaves previousRoaming_ empty.
        if (const char* roaming = std::getenv("VURN_ROAMING_DIR")) previousRoaming_ = roaming;
        fs::create_directories(folder_ / "work");
        fs::create_directories(folder_ / "roaming");
        platform::gf_setEnvironment("VURN_ROAMING_DIR", platform::gf_pathUtf8(folder_ / "roaming"));
        fs::current_path(folder_ / "work");
    }
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time folder_ goes; some systems refuse to remove a current directory.
    ~KeyFolders() {
        fs::current_path(previousWork_);
        // A variable that was unset before is removed again and not left as an empty text.
        if (previousRoaming_) platform::gf_setEnvironment("VURN_ROAMING_DIR", *previousRoaming_);
        else platform::gf_setEnvironment("VURN_ROAMING_DIR", std::nullopt);
        // The key is a global of the process and would otherwise carry over into later tests.
        feed::g_rtKey.clear();
    }
    fs::path operator/(const fs::path& rel) const { return folder_ / rel; }

private:
    testsupport::TempFolder folder_;
    fs::path previousWork_;
    std::optional<std::string> previousRoaming_;
};

// Runs the version without arguments, which finds both paths itself, from the environment variable
// and the current folder. The stale value set beforehand shows that the global is replaced, and
// the template in the working folder must not get in the way.
TEST(LocateRtKey, TheUsersCopyLivesInTheRoamingFolderUnderInsideSystems) {
    testsupport::LogCapture log;
    KeyFolders folders;
    writeFile(folders / "work/RealTraffic.lic", kTemplate);
    writeFile(folders / "roaming/InsideSystems/RealTraffic.lic", keyFile(kKeyA));
    feed::g_rtKey = "stale";

    feed::gf_locateRtKey();

    EXPECT_EQ(feed::g_rtKey, kKeyA);
}

// The roaming folder exists here but holds no key file, so the key has to come from the current
// folder.
TEST(LocateRtKey, WithoutTheUsersCopyTheWorkingFolderCounts) {
    testsupport::LogCapture log;
    KeyFolders folders;
    writeFile(folders / "work/RealTraffic.lic", keyFile(kKeyB));

    feed::gf_locateRtKey();

    EXPECT_EQ(feed::g_rtKey, kKeyB);
    // The expected path is built from current_path(), as the system may spell the folder
    // differently from the path it was set with. folders must still be alive here, since its
    // destructor changes the current folder.
    EXPECT_NE(log.text().find("Your RealTraffic license was taken from \"" +
                              (fs::current_path() / "RealTraffic.lic").string() + "\""),
              std::string::npos);
}

}  // namespace
