// A newer program version: its installer archive from the download stand-in.
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "platform/zip/zip_archive.h"
#include "update_fixture.h"
#include "updates/update_checks.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using updatetest::UpdateTest;

constexpr const char* kSetup902 = "downloads/release/setup_Vurn_v9.0.2.zip";
constexpr const char* kManualInstall = "download/extract of the new version failed? Try manually via my website";

class ProgramUpdate : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // Has to be above the running program's own version for an offer to be made; 9.0.1 already
        // counts as nothing new in SameOrOlderReleaseDoesNothing.
        standin::gf_addSampleRelease(server, {"9.0.2"});
    }
    fs::path installer() const { return work / "install_new_version.exe"; }
    // Serves only to name the folder in the message. The installer itself is looked for under
    // work, so the two paths differ in these tests.
    fs::path installFolder() const { return fs::path("C:") / "Vurn"; }
    std::string expectedMessage() const {
        return fmt::format("New version 9.0.2 available. Exit here, and run as administrator:   \"{}\"",
                           (installFolder() / "install_new_version.exe").string());
    }
    // The program inside the sample installer archive.
    std::string sampleProgram() const {
        // The archive is opened from a file, so the sample bytes are written out first. The folder
        // is declared before the zip and so outlives it.
        testsupport::TempFolder folder;
        testsupport::writeFile(folder / "s.zip", standin::gf_sampleInstallerZip());
        const platform::ZipArchive zip(folder / "s.zip");
        std::string program, error;
        // An ASSERT cannot be used in a function that returns a value. After a failure the test
        // goes on with whatever program holds, which is why the first test also checks its size.
        EXPECT_TRUE(zip.readEntry(0, program, 1 << 24, error)) << error;
        return program;
    }
    void serveInstaller(const platform::ZipBuilder& zip) { server.setFile(kSetup902, zip.bytes()); }
};

TEST_F(ProgramUpdate, NewerReleaseLeavesTheInstallerAndStopsWithCode99) {
    // A leftover from an earlier offer has to be replaced, not kept, when the new download
    // succeeds.
    testsupport::writeFile(installer(), "installer of an earlier offer");
    try {
        updates::gf_offerProgramUpdate(installFolder());
        // Success is the exception: a normal return means that no offer was made.
        FAIL() << "no user error";
    } catch (const nwk::UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()), expectedMessage());  // code 99: the text alone
    }
    EXPECT_EQ(testsupport::readFile(installer()), sampleProgram());
    // Keeps the comparison above from passing on two empty texts; 0x80000 is 524288 bytes.
    EXPECT_GT(sampleProgram().size(), 0x80000u);
    EXPECT_FALSE(fs::exists(work / "setup_Vurn_v9.0.2.zip"));
    EXPECT_THAT(server.requests(), ElementsAre("downloads/release/version.json", kSetup902));
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr(fmt::format("downloaded {}", (work / "setup_Vurn_v9.0.2.zip").string())));
    EXPECT_THAT(text, HasSubstr(fmt::format("{} extracted to {}", (work / "setup_Vurn_v9.0.2.zip").string(),
                                            installer().string())));
}

// A release document saved with a byte order mark was refused: the new release was never offered.
TEST_F(ProgramUpdate, AReleaseDocumentWithAByteOrderMarkIsRead) {
    // The byte order mark is a literal of its own, since in "\xBF9" the 9 would be read as part of
    // the hex escape.
    for (const char* release : {"\xEF\xBB\xBF" "9.0.2\r\n", "\xEF\xBB\xBF" R"({"major":9,"minor":0,"patch":2})"}) {
        SCOPED_TRACE(release);
        server.setFile("downloads/release/version.json", release);
        server.clearRequests();
        EXPECT_THROW(updates::gf_offerProgramUpdate(installFolder()), nwk::UserErrorException);
        EXPECT_THAT(server.requests(), ElementsAre("downloads/release/version.json", kSetup902));
        EXPECT_EQ(testsupport::readFile(installer()), sampleProgram());
        // Removed so that the next round can only find an installer which its own offer put there.
        fs::remove(installer());
    }
}

TEST_F(ProgramUpdate, SameOrOlderReleaseDoesNothing) {
    // The parts count from the left: in 8.99.99 the major number 8 decides, and the two 99s cannot
    // lift it above a 9.
    for (const char* release : {"9.0.1", "9.0.0", "8.99.99"}) {
        SCOPED_TRACE(release);
        server.setFile("downloads/release/version.json", release);
        server.clearRequests();
        EXPECT_NO_THROW(updates::gf_offerProgramUpdate(installFolder()));
        EXPECT_THAT(server.requests(), ElementsAre("downloads/release/version.json"));
        EXPECT_TRUE(statusLines.empty());
        EXPECT_FALSE(fs::exists(installer()));
    }
}

TEST_F(ProgramUpdate, NoReleaseVersion) {
    server.remove("downloads/release/version.json");
    EXPECT_NO_THROW(updates::gf_offerProgramUpdate(installFolder()));
    EXPECT_THAT(log(), HasSubstr("===> Program Version file not found?"));
}

// Read in part these were releases 10.0.0 and 9.1.0, and an installer of that name was fetched.
TEST_F(ProgramUpdate, AReleaseDocumentNotReadWholeOffersNothing) {
    // 99999999999 is above 2147483647 and 0.5 is no whole number. What stands before them, 10 and
    // 9.1, would be newer than the running program.
    for (const char* release : {"10.99999999999.1", R"({"major":9,"minor":1,"patch":0.5})"}) {
        SCOPED_TRACE(release);
        server.setFile("downloads/release/version.json", release);
        server.clearRequests();
        EXPECT_NO_THROW(updates::gf_offerProgramUpdate(installFolder()));
        EXPECT_THAT(server.requests(), ElementsAre("downloads/release/version.json"));
        EXPECT_FALSE(fs::exists(installer()));
    }
    EXPECT_THAT(log(), HasSubstr(fmt::format("===> version document \"{}downloads/release/version.json\" refused", baseUrl)));
}

// "2147483648" was release 214748.6.8, and setup_Vurn_v214748.6.8.zip was asked for.
TEST_F(ProgramUpdate, AReleaseDocumentThatIsNoVersionAsksForNoInstaller) {
    const auto before = files();
    for (const std::string& release : updatetest::kNoVersionDocuments) {
        SCOPED_TRACE(release);
        server.setFile("downloads/release/version.json", release);
        server.clearRequests();
        const std::size_t logged = log().size();
        EXPECT_NO_THROW(updates::gf_offerProgramUpdate(installFolder()));
        EXPECT_THAT(server.requests(), ElementsAre("downloads/release/version.json"));
        EXPECT_EQ(files(), before);
        EXPECT_THAT(log().substr(logged),
                    HasSubstr(fmt::format("===> version document \"{}downloads/release/version.json\" refused", baseUrl)));
    }
}

TEST_F(ProgramUpdate, FailuresAskForAManualInstallAndKeepAnEarlierInstaller) {
    struct Case {
        const char* name;
        standin::DownloadAnswer answer;
        const char* logLine;
    };
    platform::ZipBuilder readmeOnly;
    readmeOnly.addFile("readme.txt", "read me");
    platform::ZipBuilder twoPrograms;
    twoPrograms.addFile("setup.exe", "program one");
    twoPrograms.addFile("tools/other.EXE", "program two");
    const std::string whole = standin::gf_sampleInstallerZip();
    // The first two fail in the download and the other three in the archive. An archive must hold
    // exactly one program: tools/other.EXE counts as the second, so neither a subfolder nor
    // capitals in the extension hide it.
    const Case cases[] = {
        {"not found", {404, "<html>gone</html>"}, "Downloading program installer file version 9.0.2 failed"},
        {"cut off", {200, whole, 1000}, "Downloading program installer file version 9.0.2 failed"},
        {"not a zip", {200, "random bytes, no archive"}, "===> could not open "},
        {"no program inside", {200, readmeOnly.bytes()}, "holds 0 programs, expected one"},
        {"two programs inside", {200, twoPrograms.bytes()}, "holds 2 programs, expected one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, so that every failure is checked against an installer worth
        // keeping.
        testsupport::writeFile(installer(), "earlier installer");
        server.set(kSetup902, c.answer);
        statusLines.clear();

        // A failed offer must not stop the start: the user is told, and the running version
        // carries on.
        EXPECT_NO_THROW(updates::gf_offerProgramUpdate(installFolder()));

        const std::string line = c.logLine;
        // A failed download is shown to the user with a line of its own before the advice. Trouble
        // with the archive goes to the log, and the user sees just the advice.
        if (line.starts_with("Downloading")) {
            EXPECT_THAT(statusTexts(), ElementsAre(line, kManualInstall));
        } else {
            EXPECT_THAT(statusTexts(), ElementsAre(kManualInstall));
        }
        EXPECT_THAT(log(), HasSubstr(c.logLine));
        EXPECT_EQ(testsupport::readFile(installer()), "earlier installer");
        EXPECT_FALSE(fs::exists(work / "setup_Vurn_v9.0.2.zip"));
    }
}

TEST_F(ProgramUpdate, ProgramBesideAReadmeIsTheOneInstalled) {
    platform::ZipBuilder zip;
    // With the folder entry first, the program is not entry 0, so it has to be found by its
    // extension and not by its place.
    zip.addFolder("docs/");
    zip.addFile("Setup.EXE", "the program");
    zip.addFile("licence.txt", "the licence");
    serveInstaller(zip);
    EXPECT_THROW(updates::gf_offerProgramUpdate(installFolder()), nwk::UserErrorException);
    EXPECT_EQ(testsupport::readFile(installer()), "the program");
}

TEST_F(ProgramUpdate, DamagedProgramEntryIsNoInstaller) {
    platform::ZipBuilder zip;
    std::string program(4000, '\0');
    unsigned seed = 12345;
    // Pseudo-random bytes hardly compress, so the entry's data stays long enough to cover the
    // bytes flipped below; a run of zeros would shrink to almost nothing. The unsigned arithmetic
    // wraps by definition.
    for (char& c : program) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    zip.addFile("setup.exe", program);
    std::string bytes = zip.bytes();
    // Bytes flipped inside the entry's data (it starts after a 39-byte header) break its CRC.
    for (std::size_t i = 100; i < 120; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    server.setFile(kSetup902, bytes);
    testsupport::writeFile(installer(), "earlier installer");

    EXPECT_NO_THROW(updates::gf_offerProgramUpdate(installFolder()));
    EXPECT_THAT(log(), HasSubstr("===> extracting error code : "));
    // The damage shows only while the entry is being extracted, so the earlier installer survives
    // only if the new one does not take its place before that has succeeded.
    EXPECT_EQ(testsupport::readFile(installer()), "earlier installer");
    EXPECT_EQ(statusTexts(), std::vector<std::string>{kManualInstall});
}

}  // namespace
