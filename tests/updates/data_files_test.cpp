// dbase.xml and AIG-regcodes.xml kept up to date from the download stand-in.
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/dbase_scrambler.h"
#include "core/parameter_catalogue.h"
#include "update_fixture.h"
#include "updates/update_checks.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using updatetest::UpdateTest;

// The two data files differ only in these values.
struct DataFileCase {
    const char* label;
    void (*update)();
    // Points at the program-wide parameter itself, so setValue in a test is what update() finds,
    // and value() afterwards shows what update() stored.
    core::StringParameter* version;
    const char* versionPath;
    const char* filePath;
    fs::path installed;  // relative to the working folder
    const char* noVersionLine;
};

// Only the address of DBASE_VERSION is taken here, so the parameter need not be constructed before
// this constant is.
const DataFileCase kDbase{"dbase.xml",
                          &updates::gf_updateDbase,
                          &core::DBASE_VERSION,
                          "downloads/dbase/version.json",
                          "downloads/dbase/dbase.xml",
                          fs::path("input") / "dbase.xml",
                          "===> No dbase version info found at the Vurn server?"};
const DataFileCase kAig{"AIG-regcodes.xml",
                        &updates::gf_updateAigRegcodes,
                        &core::AIG_VERSION,
                        "downloads/aig/version.json",
                        "downloads/aig/AIG-regcodes.xml",
                        fs::path("input") / "regcodesAIG" / "AIG-regcodes.xml",
                        "===> No AIG regcodes version info found at the Vurn server?"};

std::string lf_servedContent(const DataFileCase& file) {
    // One side has to be a std::string: two const char pointers would be compared by address.
    // Every label other than "dbase.xml" gets the AIG sample, so a third data file would need its
    // own branch.
    return file.label == std::string("dbase.xml") ? standin::gf_sampleDbaseXml() : standin::gf_sampleAigRegcodesXml();
}

// UpdateTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DataFileUpdate : public UpdateTest, public ::testing::WithParamInterface<DataFileCase> {
protected:
    // gtest calls just this override, so the base set-up has to be called by hand. The sample
    // release goes onto the server for every test, and each test then replaces only the paths it
    // is about.
    void SetUp() override {
        UpdateTest::SetUp();
        standin::gf_addSampleRelease(server, {});
    }
    const DataFileCase& file() const { return GetParam(); }
    fs::path installed() const { return work / file().installed; }
    // Puts the file and its stored version in place together, because the update decides by both.
    // The version is set but not saved here.
    void install(const std::string& text, const std::string& version) {
        testsupport::writeFile(installed(), text);
        file().version->setValue(version);
    }
    // True once the data file has been asked for since the last clearRequests(), whatever the
    // server answered. A request for the version document alone does not count, which is how the
    // tests tell "checked" from "fetched".
    bool downloaded() const {
        for (const std::string& path : server.requests())
            if (path == file().filePath) return true;
        return false;
    }
};

TEST_P(DataFileUpdate, VersionDecisions) {
    struct Case {
        const char* name;
        const char* server;
        const char* local;
        bool present;
        bool download;
        const char* storedAfter;
    };
    // A download is due when the file is missing, when no usable version is stored, or when the
    // server's version is higher. Numbers are compared one by one: 2.10.3 beats 2.9.9 because 10 >
    // 9, although as text "1" sorts before "9". With the file missing even an older version is
    // taken, and the stored one goes down from 1.2.0 to 1.1.0.
    const Case cases[] = {
        {"first start", "1.2.0", "", false, true, "1.2.0"},
        {"first start, file present", "1.2.0", "", true, true, "1.2.0"},
        {"server newer", "1.3.0", "1.2.0", true, true, "1.3.0"},
        {"numeric: 2.10.3 after 2.9.9", "2.10.3", "2.9.9", true, true, "2.10.3"},
        {"equal, present", "1.2.0", "1.2.0", true, false, "1.2.0"},
        {"server older, present", "1.1.0", "1.2.0", true, false, "1.2.0"},
        {"server older, missing", "1.1.0", "1.2.0", false, true, "1.1.0"},
        {"equal, missing", "1.2.0", "1.2.0", false, true, "1.2.0"},
        {"JSON version document", R"({"major":1,"minor":4,"patch":0})", "1.3.9", true, true, "1.4.0"},
        // Saved by an editor that puts a byte order mark first: refused, and 1.3.0 never came.
        {"byte order mark", "\xEF\xBB\xBF" "1.3.0", "1.2.0", true, true, "1.3.0"},
        {"byte order mark, JSON", "\xEF\xBB\xBF" R"({"major":1,"minor":3,"patch":0})", "1.2.0", true, true, "1.3.0"},
        // A stored version that is no version is none: it passed for 2026.12.14 and kept 1.2.0 out.
        {"stored no version", "1.2.0", "2026-12-14 build 7", true, true, "1.2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty input folder, or the file downloaded by the row before
        // would still be there in the rows that need it missing. For the AIG file this also
        // removes the regcodesAIG subfolder, so in those rows the update has to cope without it.
        fs::remove_all(work / "input");
        fs::create_directories(work / "input");
        if (c.present) install("old\n", c.local);
        // install() runs only for rows with a file, so the version is set here for the others.
        // Without it "equal, missing" would start with the 1.1.0 left by the row before instead of
        // 1.2.0.
        file().version->setValue(c.local);
        // The line end is part of what is served, and storedAfter has none, so the comparison
        // below also shows that it does not get into the stored version.
        server.setFile(file().versionPath, std::string(c.server) + "\r\n");
        server.clearRequests();
        statusLines.clear();

        file().update();

        EXPECT_EQ(downloaded(), c.download);
        EXPECT_EQ(file().version->value(), c.storedAfter);
        if (c.download) {
            EXPECT_EQ(testsupport::readFile(installed()), lf_servedContent(file()));
            // An ASSERT, because the lines below index statusLines[0]; a failure here ends the
            // whole test and not just this row.
            ASSERT_EQ(statusLines.size(), 1u);
            // The line names the version as it was understood, not the document's text: the JSON
            // row has to show 1.4.0.
            EXPECT_EQ(statusLines[0].text, fmt::format("Downloading {} version {} ...", file().label, c.storedAfter));
            EXPECT_TRUE(statusLines[0].logged);
        } else {
            // Both rows without a download have the file present, so there is an old text to find
            // unchanged.
            EXPECT_EQ(testsupport::readFile(installed()), "old\n");
            EXPECT_TRUE(statusLines.empty());
        }
        EXPECT_FALSE(fs::exists(work / file().installed.filename())) << "the download is not left in the working folder";
    }
}

TEST_P(DataFileUpdate, NoVersionOnTheServerChangesNothing) {
    install("old\n", "1.0.0");
    // Only the version document goes; the data file is still served, so the missing request below
    // shows that the check stops without a version.
    server.remove(file().versionPath);
    file().update();
    EXPECT_THAT(log(), HasSubstr(file().noVersionLine));
    EXPECT_EQ(testsupport::readFile(installed()), "old\n");
    EXPECT_EQ(file().version->value(), "1.0.0");
    EXPECT_FALSE(downloaded());
}

// A version document with a number that is no whole number in range is no version: read in
// part it would pass for 1.0.0 or 9.0.0, and {"minor":-1} was stored as "1.-1.0".
TEST_P(DataFileUpdate, AVersionDocumentNotReadWholeIsRefused) {
    // In turn: a number far too large, decimals, a middle number above 2147483647, a negative
    // number, and a number written as a quoted string.
    const char* documents[] = {
        R"({"major":1,"minor":1777777777777777777777777777777777777,"patch":6})",
        R"({"major":1.0,"minor":2.5})",
        "9.99999999999.1",
        R"({"major":1,"minor":-1})",
        R"({"major":2,"minor":"3","patch":0})",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        // 0.9.0 lies below anything these documents could be misread as, such as 1.0.0 or 9.0.0,
        // so a partial reading would start a download and be noticed.
        install("old\n", "0.9.0");
        server.setFile(file().versionPath, std::string(document) + "\r\n");
        server.clearRequests();
        // The log keeps growing through the loop. Only the text after this length is searched, or
        // the refusal of the first document would satisfy every later round.
        const std::size_t logged = log().size();
        file().update();
        EXPECT_FALSE(downloaded());
        EXPECT_EQ(testsupport::readFile(installed()), "old\n");
        EXPECT_EQ(file().version->value(), "0.9.0");
        EXPECT_THAT(log().substr(logged),
                    HasSubstr(fmt::format("===> version document \"{}{}\" refused", baseUrl, file().versionPath)));
    }
}

// With 1.1.0 installed, each of these replaced the installed file by the served one and stored
// its bogus version, after which no real update was installed again.
TEST_P(DataFileUpdate, AVersionDocumentThatIsNoVersionChangesNoFile) {
    install("installed 1.1.0\n", "1.1.0");
    // Saved before the snapshot is taken, so that this write cannot show up as a difference inside
    // the loop.
    file().version->save();
    // Taken once and never restored: a document that does change a file makes the rounds after it
    // fail too, so look at the first failing round.
    const auto before = files();
    for (const std::string& document : updatetest::kNoVersionDocuments) {
        SCOPED_TRACE(document);
        server.setFile(file().versionPath, document);
        server.clearRequests();
        statusLines.clear();
        const std::size_t logged = log().size();

        file().update();

        EXPECT_FALSE(downloaded());
        EXPECT_EQ(files(), before);
        EXPECT_EQ(file().version->value(), "1.1.0");
        EXPECT_TRUE(statusLines.empty());
        EXPECT_THAT(log().substr(logged),
                    HasSubstr(fmt::format("===> version document \"{}{}\" refused", baseUrl, file().versionPath)));
    }
}

// The refusal quotes the first line as it was read, with what a reader cannot see written out:
// a no-break space showed as a blank (" 1.2.3", which looks like a version), a tab as '?', and
// a byte order mark, which is read as such, was quoted as part of the line ("1.2.3").
TEST_P(DataFileUpdate, TheRefusalShowsWhatAReaderCannotSee) {
    struct Case {
        std::string document;
        const char* shown;
    };
    const Case cases[] = {
        {"\xC2\xA0" "1.2.3\r\n", "\\u00A01.2.3"},
        {"\xEF\xBB\xBF" "1.2.3\xE2\x80\x8B\n", "1.2.3\\u200B"},
        {"1.2.3\t4\n", "1.2.3\\u00094"},
        {"\xEF\xBB\xBF" "{\"major\":1e2,\"minor\":2,\"patch\":3}\r\n", R"({"major":1e2,"minor":2,"patch":3})"},
        {"1.2.\xFF" "3", "1.2.\\xFF3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        install("old\n", "1.1.0");
        server.setFile(file().versionPath, c.document);
        const std::size_t logged = log().size();
        file().update();
        EXPECT_THAT(log().substr(logged),
                    HasSubstr(fmt::format("===> version document \"{}{}\" refused: its first line \"{}\" is no version "
                                          "(three whole numbers from 0 to 2147483647, written with digits only,",
                                          baseUrl, file().versionPath, c.shown)));
        EXPECT_EQ(testsupport::readFile(installed()), "old\n");
        EXPECT_EQ(file().version->value(), "1.1.0");
    }
}

TEST_P(DataFileUpdate, FailedDownloadsChangeNothing) {
    struct Case {
        const char* name;
        standin::DownloadAnswer answer;
    };
    std::string whole = lf_servedContent(file());
    // The first three fail as transfers: an error status, or a body that stops halfway. The last
    // two arrive complete with status 200, so only a look at the content can refuse them.
    const Case cases[] = {
        {"not found", {404, "<html><body><h1>Not Found</h1></body></html>"}},
        {"server error", {500, "<html><body>Internal error</body></html>"}},
        {"body cut off", {200, whole, whole.size() / 2}},
        {"answer is no data file", {200, "<html><body>Maintenance</body></html>"}},
        {"answer lacks the data", {200, "<?xml version=\"1.0\"?>\n<other />\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install("old\n", "1.0.0");
        // 2.0.0 against the stored 1.0.0 makes a download due in every round. The stored version
        // must stay at 1.0.0 after the failure: with 2.0.0 stored and the old file present, the
        // next check would find them equal and not try again.
        server.setFile(file().versionPath, "2.0.0\r\n");
        server.set(file().filePath, c.answer);
        file().update();
        EXPECT_EQ(testsupport::readFile(installed()), "old\n");
        EXPECT_EQ(file().version->value(), "1.0.0");
        EXPECT_THAT(log(), HasSubstr(fmt::format("downloading {} failed?", installed().string())));
        EXPECT_FALSE(fs::exists(work / file().installed.filename()));
    }
}

TEST_P(DataFileUpdate, RefusedConnectionChangesNothing) {
    install("old\n", "1.0.0");
    // This address has no slash at its end, while the other tests put the path straight after
    // baseUrl. The log line expected below shows the slash put in between.
    baseUrl = closedPortUrl();
    file().update();
    EXPECT_THAT(log(), HasSubstr(file().noVersionLine));
    EXPECT_THAT(log(), HasSubstr("===> downloading \"" + baseUrl + "/" + file().versionPath + "\" failed"));
    EXPECT_EQ(testsupport::readFile(installed()), "old\n");
    EXPECT_EQ(file().version->value(), "1.0.0");
}

TEST_P(DataFileUpdate, ErrorPageThatReadsLikeAVersionIsNoVersion) {
    install("old\n", "1.0.0");
    // The body starts with three numbers which, taken as a version, would be far above 1.0.0 and
    // start a download. The 404 status has to rule it out before the text counts.
    server.set(file().versionPath, {404, "2024-05-01 page not found\r\n"});
    file().update();
    EXPECT_THAT(log(), HasSubstr(file().noVersionLine));
    EXPECT_FALSE(downloaded());
}

// No file is installed first, so a download is due whatever version is stored. The new version has
// to reach both the log and the parameter file, not just the value in memory.
TEST_P(DataFileUpdate, SavesTheStoredVersion) {
    server.setFile(file().versionPath, "3.1.4");
    file().update();
    EXPECT_THAT(log(), HasSubstr(fmt::format("{}=3.1.4", file().version->name)));
    EXPECT_THAT(testsupport::readFile(parameters.file()), HasSubstr("3.1.4"));
}

TEST_P(DataFileUpdate, EndOfTheRunInterruptsAStalledDownload) {
    install("old\n", "1.0.0");
    server.setFile(file().versionPath, "2.0.0");
    // The largest size_t as the cut-off means the body is not shortened; the five minutes are the
    // stall that the cancelled callback has to break.
    server.set(file().filePath, {200, lf_servedContent(file()), static_cast<std::size_t>(-1), std::chrono::minutes(5)});
    // The exit comes once the file is asked for.
    updates::gf_updateHost().cancelled = [&] { return downloaded(); };

    const auto start = std::chrono::steady_clock::now();
    file().update();
    // Thirty seconds is far below the five-minute stall, so waiting the stall out cannot pass,
    // while a slow machine still has room.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(testsupport::readFile(installed()), "old\n");
    EXPECT_EQ(file().version->value(), "1.0.0");
    EXPECT_THAT(log(), HasSubstr(fmt::format("downloading {} failed?", installed().string())));
}

// A downloaded dbase.xml is read as the start-up reads it before it replaces the installed one:
// the dbase section is not required, the type, airline and operator sections are.
class DbaseDownload : public UpdateTest {};

TEST_F(DbaseDownload, IsInstalledOnlyWhenTheStartUpWouldReadIt) {
    struct Case {
        const char* name;
        const char* removedSection;  // taken out of the sample
        bool emptied;                // left in place with an empty list instead
        bool installed;
        const char* refusal;  // the reader's error, when refused
    };
    // The first and last rows both have no section to remove; the last is told apart by its name,
    // further down. A refusal of 61 names the section that came out empty, and 60 stands for text
    // that could not be parsed.
    const Case cases[] = {
        {"whole", nullptr, false, true, ""},
        {"without registrations", "dbase", false, true, ""},
        {"without publishers", "publishers", false, true, ""},
        {"without aircrafts", "aircrafts", false, false, "61: In an xml file section aircrafts aircraft types is empty"},
        {"heavy empty", "heavy", true, false, "61: In an xml file section heavy hvy types is empty"},
        {"without cargo_types", "cargo_types", false, false, "61: In an xml file section cargo_types cargo_type types"},
        {"without ICAO_airlines", "ICAO_airlines", false, false, "61: In an xml file section ICAO_airlines ICAO codes"},
        {"without cargo_operators", "cargo_operators", false, false,
         "61: In an xml file section cargo_operators ICAO codes"},
        {"no XML", nullptr, false, false, "60: "},
    };
    const fs::path installed = work / "input" / "dbase.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = standin::gf_sampleDbaseSource();
        if (c.removedSection) {
            // [\s\S] also matches line breaks, which a dot does not, and the lazy *? stops at the
            // first closing tag, so just the one section goes.
            const std::regex section(fmt::format("<{0}>[\\s\\S]*?</{0}>", c.removedSection));
            // The element written here is always hvy, so emptied fits only the heavy section.
            const std::string empty = c.emptied ? fmt::format("<{0}><hvy types=\" \"/></{0}>", c.removedSection) : "";
            source = std::regex_replace(source, section, empty);
        }
        // A new engine with the same seed for each row keeps a row's scrambled text independent of
        // the rows before it.
        std::mt19937 engine(3);
        // The db element is never closed, so this is not well-formed XML; it is served as it
        // stands, without scrambling.
        const std::string served = std::string(c.name) == "no XML" ? std::string("<dbase><db reg=\"x\"></dbase>")
                                                                   : catalogue::gf_scrambleDbaseSourceText(source, engine);
        testsupport::writeFile(installed, "old\n");
        core::DBASE_VERSION.setValue("1.0.0");
        server.setFile("downloads/dbase/version.json", "2.0.0\r\n");
        server.setFile("downloads/dbase/dbase.xml", served);
        const std::size_t logBefore = log().size();

        updates::gf_updateDbase();

        // The installed file must equal the served text byte for byte: reading it for the check
        // must not rewrite it.
        EXPECT_EQ(testsupport::readFile(installed), c.installed ? served : "old\n");
        EXPECT_EQ(core::DBASE_VERSION.value(), c.installed ? "2.0.0" : "1.0.0");
        if (!c.installed) {
            const std::string logged = log().substr(logBefore);
            EXPECT_THAT(logged, HasSubstr("holds no dbase.xml data: " + std::string(c.refusal)));
            EXPECT_THAT(logged, HasSubstr(fmt::format("downloading {} failed?", installed.string())));
        }
        EXPECT_FALSE(fs::exists(work / "dbase.xml")) << "the download is not left in the working folder";
    }
}

// The suffix goes by position, so kDbase has to stay first, and a third value would need a name of
// its own. The labels cannot serve as names, since gtest allows no dot in them.
INSTANTIATE_TEST_SUITE_P(BothFiles, DataFileUpdate, ::testing::Values(kDbase, kAig),
                         [](const auto& info) { return info.index == 0 ? "dbase" : "AIG"; });

}  // namespace
