// The parking archive fetched from the download stand-in and unpacked into airports/archive.
#include <filesystem>
#include <string>
#include <vector>

#if defined(__unix__)
#include <csignal>
#include <sys/resource.h>
#endif

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/parameter_catalogue.h"
#include "platform/zip/zip_archive.h"
#include "update_fixture.h"
#include "updates/update_checks.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using updatetest::UpdateTest;

constexpr const char* kArchiveZip = "downloads/archive/msfs/archive.zip";
constexpr const char* kArchiveVersion = "downloads/archive/msfs/version.json";

// Adds a filled download server and the archive's paths to UpdateTest. The sample release already
// offers a version document and an archive, so a test replaces or removes only the part it is
// about; one that serves no zip of its own gets the sample's EGLL, EHAM and KJFK.
class ArchiveUpdate : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        standin::gf_addSampleRelease(server, {});
    }
    // Replaces the sample archive under the same path, so the version document keeps pointing to
    // it.
    void serveArchive(const platform::ZipBuilder& zip) { server.setFile(kArchiveZip, zip.bytes()); }
    // Makes the three folders whose absence alone is a reason to fetch the archive. Folders
    // already there are left as they are.
    void createArchiveFolders() {
        for (const char* folder : {"stock", "simaddon", "thirdparty"})
            fs::create_directories(work / "airports" / "archive" / folder);
    }
    fs::path airports() const { return work / "airports"; }
    // The download lands in the work folder itself, outside airports, and is deleted after
    // unpacking; a file that cannot be opened as a zip stays.
    fs::path zipPath() const { return work / "archive.zip"; }
    // Tells whether the zip itself was requested. Asking for the version document does not count,
    // as every update check begins with it.
    bool archiveAsked() const {
        for (const std::string& path : server.requests())
            if (path == kArchiveZip) return true;
        return false;
    }
};

// Three of the nine files are written. The others are passed over for their kind (readme.txt), for
// the capitals in their extension (UPPER.XML), for a publisher without a folder (Nobody) or
// because their path leads out of the archive folder.
TEST_F(ArchiveUpdate, UnpacksParkingFilesOnlyInsideTheArchiveFolder) {
    platform::ZipBuilder zip;
    zip.addFolder("archive/");
    zip.addFile("archive/stock/EGLL.xml", "<egll/>");
    zip.addFile("archive/simaddon/EHAM.xml", "<eham/>");
    zip.addFile("archive/thirdparty/PubA/KJFK.xml", "<kjfk/>");
    zip.addFile("archive/thirdparty/Nobody/XXXX.xml", "<xxxx/>");
    zip.addFile("archive/readme.txt", "text");
    zip.addFile("archive/stock/UPPER.XML", "<upper/>");
    zip.addFile("../evil.xml", "<evil/>");
    zip.addFile("archive/../../evil2.xml", "<evil/>");
    zip.addFile("/tmp/absolute-evil.xml", "<evil/>");
    serveArchive(zip);
    server.setFile(kArchiveVersion, "1.2.0\r\n");

    // True here means that files were unpacked, not that the archive is complete: one file failed,
    // and that shows only in the version, which is not stored.
    EXPECT_TRUE(updates::gf_updateArchive());

    // A newline is added to each parking file when it is written: the entry holds <egll/> and the
    // file holds <egll/> and a line end.
    EXPECT_EQ(testsupport::readText(airports() / "archive" / "stock" / "EGLL.xml"), "<egll/>\n");
    EXPECT_EQ(testsupport::readText(airports() / "archive" / "simaddon" / "EHAM.xml"), "<eham/>\n");
    EXPECT_EQ(testsupport::readText(airports() / "archive" / "thirdparty" / "PubA" / "KJFK.xml"), "<kjfk/>\n");
    EXPECT_FALSE(fs::exists(airports() / "archive" / "thirdparty" / "Nobody"));
    EXPECT_FALSE(fs::exists(airports() / "archive" / "readme.txt"));
    EXPECT_FALSE(fs::exists(airports() / "archive" / "stock" / "UPPER.XML"));
    EXPECT_FALSE(fs::exists(work / "evil.xml"));
    EXPECT_FALSE(fs::exists(work.path().parent_path() / "evil2.xml"));
    EXPECT_FALSE(fs::exists("/tmp/absolute-evil.xml"));

    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("===> pub archive/thirdparty/Nobody/XXXX.xml not found"));
    EXPECT_THAT(text, HasSubstr("===> archive entry \"../evil.xml\" refused"));
    EXPECT_THAT(text, HasSubstr("===> archive entry \"archive/../../evil2.xml\" refused"));
    EXPECT_THAT(text, HasSubstr("===> archive entry \"/tmp/absolute-evil.xml\" refused"));
    // Only the files written count; the one without its publisher folder failed.
    EXPECT_THAT(text, HasSubstr(fmt::format("{} extracted 3 files", zipPath().string())));
    EXPECT_THAT(text, HasSubstr("===> could not write"));
    // The zip is deleted even though one of its files could not be written, so the next try
    // downloads it again.
    EXPECT_FALSE(fs::exists(zipPath()));
    // A parking file is missing, so the version stays and the next day fetches it again.
    EXPECT_EQ(core::ARCHIVE_VERSION.value(), "");
    EXPECT_THAT(text, Not(HasSubstr("Archive has been updated")));
}

TEST_F(ArchiveUpdate, CompleteUpdateStoresTheVersionAndFetchesTheDocuments) {
    // The line end after the number must not become part of the version: 1.2.0 is stored and shown
    // without it.
    server.setFile(kArchiveVersion, "1.2.0\r\n");
    // An old list is put in place first, to show that the download replaces an existing document.
    testsupport::writeFile(work / "docs" / "MSFS_archive.txt", "old list");

    EXPECT_TRUE(updates::gf_updateArchive());

    EXPECT_EQ(core::ARCHIVE_VERSION.value(), "1.2.0");
    EXPECT_EQ(testsupport::readText(airports() / "archive" / "stock" / "EGLL.xml"),
              standin::gf_sampleParkingFile("EGLL") + "\n");
    EXPECT_EQ(testsupport::readFile(work / "docs" / "MSFS_archive.txt"), "EGLL stock\r\nEHAM simaddon\r\nKJFK PubA\r\n");
    EXPECT_TRUE(fs::exists(work / "docs" / "MSFS_archive.csv"));
    // Neither document may be left in the work folder; they belong in docs.
    EXPECT_FALSE(fs::exists(work / "MSFS_archive.txt"));
    EXPECT_FALSE(fs::exists(work / "MSFS_archive.csv"));
    EXPECT_FALSE(fs::exists(zipPath()));
    const std::string z = zipPath().string();
    // The exact list, in order: a start line, the count of files and the closing line, with no
    // progress line for so few files.
    EXPECT_THAT(statusTexts(), ElementsAre("Downloading archive files version 1.2.0 ...",
                                           fmt::format("{} extracted 3 files", z),
                                           "Archive has been updated to version 1.2.0"));
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("MSFS_archive.txt downloaded"));
    EXPECT_THAT(text, HasSubstr("MSFS_archive.csv downloaded"));
    // The order of the requests matters: the version decides about the zip, and the documents
    // follow once the archive is unpacked.
    EXPECT_THAT(server.requests(),
                ElementsAre(kArchiveVersion, kArchiveZip, "downloads/docs/MSFS_archive.txt",
                            "downloads/docs/MSFS_archive.csv"));
}

TEST_F(ArchiveUpdate, DecisionsWithTheFolders) {
    struct Case {
        const char* name;
        const char* server;
        const char* stored;
        bool folders;
        bool fetched;
    };
    // A fetch follows when the server is newer, when a folder is missing, when the stored text is
    // no version, or when the server offers 1.0.0, which wins even over a stored 1.3.0. Any other
    // older version, such as 0.9.0, is left alone.
    const Case cases[] = {
        {"server newer", "1.3.0", "1.2.0", true, true},
        {"equal, folders there", "1.2.0", "1.2.0", true, false},
        {"equal, thirdparty deleted", "1.2.0", "1.2.0", false, true},
        {"base-version reset", "1.0.0", "1.3.0", true, true},
        {"older", "0.9.0", "1.3.0", true, false},
        {"stored no version", "1.2.0", "2026-12-14 build 7", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh, empty folders, so files unpacked by the case before cannot
        // decide this one.
        fs::remove_all(airports());
        createArchiveFolders();
        // fs::remove deletes a folder only when it is empty, which thirdparty is here because it
        // has just been made.
        if (!c.folders) fs::remove(airports() / "archive" / "thirdparty");
        EXPECT_EQ(updates::gf_archiveFoldersMissing(), !c.folders);
        core::ARCHIVE_VERSION.setValue(c.stored);
        server.setFile(kArchiveVersion, c.server);
        server.clearRequests();

        EXPECT_EQ(updates::gf_updateArchive(), c.fetched);
        EXPECT_EQ(archiveAsked(), c.fetched);
        EXPECT_EQ(core::ARCHIVE_VERSION.value(), c.fetched ? c.server : c.stored);
        // Holds in both directions: without a fetch the folders were there already, and with one
        // the unpacked archive has brought back the missing folder.
        EXPECT_FALSE(updates::gf_archiveFoldersMissing());
    }
}

// Read in part, this document was 1.0.0, the archive's base version: with 1.1.0 installed the
// archive 1.0.0 was fetched and unpacked over the newer parking files.
TEST_F(ArchiveUpdate, AVersionDocumentNotReadWholeFetchesNothing) {
    createArchiveFolders();
    // The mark in the content tells this file from the one in the served archive, so an overwrite
    // would show.
    testsupport::writeFile(airports() / "archive" / "simaddon" / "EHAM.xml", "<eham version=\"1.1.0\"/>");
    core::ARCHIVE_VERSION.setValue("1.1.0");
    // The minor number has far more digits than a 64-bit integer can hold. The document must then
    // be refused as a whole and not be used with the parts that could be read.
    server.setFile(kArchiveVersion, R"({"major":1,"minor":1777777777777777777777777777777777777,"patch":6})");

    EXPECT_FALSE(updates::gf_updateArchive());

    EXPECT_FALSE(archiveAsked());
    EXPECT_EQ(testsupport::readFile(airports() / "archive" / "simaddon" / "EHAM.xml"), "<eham version=\"1.1.0\"/>");
    EXPECT_EQ(core::ARCHIVE_VERSION.value(), "1.1.0");
    EXPECT_THAT(log(), HasSubstr(fmt::format("===> version document \"{}{}\" refused", baseUrl, kArchiveVersion)));
}

// With archive 1.1.0 installed these unpacked the served archive over it (as 2026.12.14, or as
// 1.0.0 by the base-version reset) and stored a version no real update ever passed again.
TEST_F(ArchiveUpdate, AVersionDocumentThatIsNoVersionChangesNoFile) {
    createArchiveFolders();
    testsupport::writeFile(airports() / "archive" / "stock" / "EGLL.xml", "<egll version=\"1.1.0\"/>");
    testsupport::writeFile(work / "docs" / "MSFS_archive.txt", "list of 1.1.0");
    core::ARCHIVE_VERSION.setValue("1.1.0");
    core::ARCHIVE_VERSION.save();
    // Taken after the files and the saved version are written, so that the set-up itself does not
    // count as a change.
    const auto before = files();
    for (const std::string& document : updatetest::kNoVersionDocuments) {
        SCOPED_TRACE(document);
        server.setFile(kArchiveVersion, document);
        server.clearRequests();
        statusLines.clear();
        // The log grows over all documents. Searching only behind this mark keeps the refusal of
        // an earlier document from passing for this one's.
        const std::size_t logged = log().size();

        EXPECT_FALSE(updates::gf_updateArchive());

        EXPECT_THAT(server.requests(), ElementsAre(kArchiveVersion));
        EXPECT_EQ(files(), before);
        EXPECT_EQ(core::ARCHIVE_VERSION.value(), "1.1.0");
        // A refused document is reported in the log only; the user sees nothing on the status
        // line.
        EXPECT_TRUE(statusLines.empty());
        EXPECT_THAT(log().substr(logged),
                    HasSubstr(fmt::format("===> version document \"{}{}\" refused", baseUrl, kArchiveVersion)));
    }
}

TEST_F(ArchiveUpdate, FailuresLeaveTheVersion) {
    struct Case {
        const char* name;
        standin::DownloadAnswer answer;
        bool zipStays;
        const char* logLine;
    };
    const std::string whole = standin::gf_sampleArchiveZip();
    // The first two cases fail during the download and leave no zip behind; an answer that stops
    // 10 bytes short counts as failed although its status is 200. The third arrives whole and
    // fails only when it is opened, so its zip stays.
    const Case cases[] = {
        {"not found", {404, "<html>gone</html>"}, false, "Downloading archive files version 2.0.0 failed"},
        {"cut off", {200, whole, whole.size() - 10}, false, "Downloading archive files version 2.0.0 failed"},
        {"not a zip", {200, "PK this is no archive at all"}, true, "===> coud not open "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::ARCHIVE_VERSION.setValue("1.0.0");
        server.setFile(kArchiveVersion, "2.0.0");
        server.set(kArchiveZip, c.answer);
        statusLines.clear();

        EXPECT_FALSE(updates::gf_updateArchive());
        EXPECT_EQ(core::ARCHIVE_VERSION.value(), "1.0.0");
        EXPECT_EQ(fs::exists(zipPath()), c.zipStays);
        EXPECT_THAT(log(), HasSubstr(c.logLine));
        EXPECT_FALSE(fs::exists(airports() / "archive" / "stock" / "EGLL.xml"));
        // Clears the zip kept by a failed unpacking; where none is left, fs::remove does nothing.
        fs::remove(zipPath());
    }
}

TEST_F(ArchiveUpdate, ThirdpartyEntryInAFolderNotNamedAfterItsPublisher) {
    platform::ZipBuilder zip;
    zip.addFile("archive/thirdparty/puba-sceneries/LFPG.xml", "<lfpg/>");
    serveArchive(zip);
    server.setFile(kArchiveVersion, "1.0.0");
    // The publisher is found from the path by this hook, so the folder's name need not be the
    // publisher's. Here puba-sceneries gives PubA, and any path without puba gives unknown.
    updates::gf_updateHost().findPublisher = [](std::string_view path) {
        return path.find("puba") != std::string_view::npos ? std::string("PubA") : std::string("unknown");
    };

    EXPECT_TRUE(updates::gf_updateArchive());

    EXPECT_TRUE(fs::is_directory(airports() / "archive" / "thirdparty" / "PubA"));
    // The file keeps the folder named in the zip entry and is not moved into the publisher's own
    // folder.
    EXPECT_EQ(testsupport::readText(airports() / "archive" / "thirdparty" / "puba-sceneries" / "LFPG.xml"), "<lfpg/>\n");
    EXPECT_EQ(core::ARCHIVE_VERSION.value(), "1.0.0");
}

TEST_F(ArchiveUpdate, NoVersionOnTheServer) {
    server.remove(kArchiveVersion);
    EXPECT_FALSE(updates::gf_updateArchive());
    // Without a version there is nothing to compare, so the update ends before the zip is
    // requested.
    EXPECT_THAT(log(), HasSubstr("===> No archive version info found at the Vurn server?"));
    EXPECT_FALSE(archiveAsked());
}

TEST_F(ArchiveUpdate, ProgressEveryThreeHundredFilesOnTheStatusLineOnly) {
    platform::ZipBuilder zip;
    // The names run from F000 to F599, so the 600 files make two full steps of 300 and F599.xml is
    // the last one unpacked.
    for (int i = 0; i < 600; ++i) zip.addFile(fmt::format("archive/stock/F{:03}.xml", i), "x");
    serveArchive(zip);
    server.setFile(kArchiveVersion, "1.0.0");

    EXPECT_TRUE(updates::gf_updateArchive());

    const std::string z = zipPath().string();
    // The flag is false for the two progress lines and true for the rest. As 600 is a full step,
    // its progress line still comes before the final count.
    const std::vector<updatetest::StatusLine> expected = {
        {"Downloading archive files version 1.0.0 ...", true},
        {fmt::format("Extracting {} ...  300 files", z), false},
        {fmt::format("Extracting {} ...  600 files", z), false},
        {fmt::format("{} extracted 600 files", z), true},
        {"Archive has been updated to version 1.0.0", true},
    };
    EXPECT_EQ(statusLines, expected);
    EXPECT_EQ(testsupport::readText(airports() / "archive" / "stock" / "F599.xml"), "x\n");
}

#if defined(__unix__)
// A full disk for the life of the object: files of this process cannot grow beyond the limit
// (a write past it fails instead of raising SIGXFSZ).
class FileSizeLimit {
public:
    // The old limit is read first, since the destructor needs it. The signal is ignored before the
    // limit drops, so no write can end the process in between. Only the soft limit is lowered; the
    // hard one stays, and a process without special rights may raise the soft limit again up to
    // it.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse order: the limit goes up before the old signal handler returns, so the
    // default action cannot strike while the small limit still holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would put back the limit and the handler a second time, perhaps in the middle of
    // another object's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
#endif

// The disk runs full while the parking files are written: the last good file stays whole,
// nothing half-written is left beside it, the version stays, and the next day's try writes
// the new file whole.
TEST_F(ArchiveUpdate, AFailedWriteKeepsTheLastGoodParkingFile) {
#if !defined(__unix__)
    GTEST_SKIP() << "the full disk is made with a file size limit";
#else
    createArchiveFolders();
    const fs::path stock = airports() / "archive" / "stock";
    testsupport::writeFile(stock / "EGLL.xml", "<old egll/>\n");
    core::ARCHIVE_VERSION.setValue("1.1.0");
    std::string big = "<parkpositions>";
    for (int i = 0; i < 4000; ++i) big += fmt::format("<parkpos id=\"A{}\"/>", i);
    big += "</parkpositions>";  // about 80 kB, a few kB zipped
    platform::ZipBuilder zip;
    zip.addFile("archive/stock/EGLL.xml", big);
    serveArchive(zip);
    server.setFile(kArchiveVersion, "1.2.0");
    {
        // 32 kB lies between the two sizes: the zip of a few kB can still be downloaded, while the
        // parking file of about 80 kB fails partway. The block ends before the checks, so the
        // second update runs without the limit.
        const FileSizeLimit fullDisk(32 * 1024);
        // False this time, because the archive's single file failed and nothing was unpacked.
        EXPECT_FALSE(updates::gf_updateArchive());
    }
    EXPECT_EQ(testsupport::readText(stock / "EGLL.xml"), "<old egll/>\n");
    std::vector<std::string> files;
    // The whole folder is listed, so a temporary file left behind would be noticed whatever its
    // name.
    for (const auto& entry : fs::directory_iterator(stock)) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"EGLL.xml"});
    EXPECT_EQ(core::ARCHIVE_VERSION.value(), "1.1.0");
    EXPECT_THAT(log(), HasSubstr("===> could not write"));

    // The server is unchanged. The stored version stayed at 1.1.0, below the served 1.2.0, and
    // that alone makes this call fetch the archive again.
    EXPECT_TRUE(updates::gf_updateArchive());
    EXPECT_EQ(testsupport::readText(stock / "EGLL.xml"), big + "\n");
    EXPECT_EQ(core::ARCHIVE_VERSION.value(), "1.2.0");
#endif
}

// The documents are extras: with the archive unpacked, a missing one is logged, but the update
// still returns true and stores its version.
TEST_F(ArchiveUpdate, FailedDocumentDownloadKeepsTheResult) {
    server.setFile(kArchiveVersion, "1.0.0");
    server.remove("downloads/docs/MSFS_archive.csv");
    EXPECT_TRUE(updates::gf_updateArchive());
    EXPECT_THAT(log(), HasSubstr(fmt::format("===> downloading {} failed?",
                                             (work / "docs" / "MSFS_archive.csv").string())));
    EXPECT_EQ(core::ARCHIVE_VERSION.value(), "1.0.0");
}

}  // namespace
