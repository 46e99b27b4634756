// The learned file over visits that end with a save: what was learned and what the user set
// or added by hand comes back at the next visit and is written again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "airports/learned_save.h"
#include "airports/park_airports.h"
#include "airports/parking_file_reader.h"
#include "core/text_encoding.h"
#include "park_airport_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace parktest;

// A learned file as a user may keep it: a stand use learned over half hours 28-33 where an
// archive update put the same use at 24-29, a stand added by hand with a comment, a note
// element of the user's own and a comment in the settings.
class LearnedRoundTrip : public ParkAirportLoading {
protected:
    void SetUp() override {
        ParkAirportLoading::SetUp();
        pugi::xml_document archive;
        ASSERT_TRUE(archive.load_file(kArchivePath.c_str()));
        pugi::xml_node a1 = archive.child("parkpositions").find_child_by_attribute("parkpos", "id", "A1");
        ASSERT_TRUE(a1.append_buffer(kArchivedUse, std::strlen(kArchivedUse)));
        ASSERT_TRUE(archive.save_file(kArchivePath.c_str()));
        writeLearned("", "<parkpos id=\"A1\">" + std::string(kLearnedUse) + "</parkpos>" + kManualStand);
        std::string text = testsupport::readFile(folder_ / kLearnedPath);
        lf_insertBefore(text, "<parkpos id=\"G0\"", std::string(kStandComment) + "\n\t");
        lf_insertBefore(text, "<parameter name=\"airport_name\"", std::string(kSettingsComment) + "\n\t");
        text += kNotes;
        testsupport::writeFile(folder_ / kLearnedPath, text);
    }
    static void lf_insertBefore(std::string& text, std::string_view before, const std::string& inserted) {
        const auto at = text.find(before);
        ASSERT_NE(at, std::string::npos) << before;
        text.insert(at, inserted);
    }
    // One visit that learns something and ends with a save.
    void visitWithASave() {
        ASSERT_EQ(load(), "");
        airports::g_parkAirportUpdateCount = 1;
        airports::gf_stopParkAirport();
    }
    static constexpr const char* kArchivedUse = R"(<opt reg="PH-BVF" airl="KLM" type="B738" day="3" hh="24,25,26,27,28,29"/>)";
    static constexpr const char* kLearnedUse = R"(<opt reg="PH-BVF" airl="KLM" type="B738" day="3" hh="28,29,30,31,32,33"/>)";
    static constexpr const char* kManualStand =
        R"(<parkpos id="G0" latitude="52.3100" longitude="4.7700" heading="90.0" radius="20.0" manual="true" )"
        R"(note="club stand">)"
        R"(<opt reg="PH-ABC" airl="PVT" type="C172" day="6" hh="20"/></parkpos>)";
    static constexpr const char* kStandComment = "<!-- G0 added by hand -->";
    static constexpr const char* kSettingsComment = "<!-- range set for the club's fly-in -->";
    static constexpr const char* kNotes = "<notes><note stand=\"G0\">club aircraft only</note></notes>\n";
};

HoursBitset lf_hours(int first, int last) {
    HoursBitset hours;
    for (int slot = first; slot <= last; ++slot) hours.set(static_cast<std::size_t>(slot));
    return hours;
}

// The merge took the overlap for the same use and skipped the learned option; the save wrote
// neither, and half hours 30-33 were gone.
TEST_F(LearnedRoundTrip, NoLearnedHalfHourIsLostWhereTheParkingFileHasTheSameUse) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_EQ(load(), "");
        const Stand* a1 = stand("A1");
        ASSERT_NE(a1, nullptr);
        ASSERT_EQ(a1->options.size(), 1u);
        EXPECT_EQ(a1->options[0].hours, lf_hours(24, 33));
        airports::g_parkAirportUpdateCount = 1;
        airports::gf_stopParkAirport();

        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(kLearnedPath.c_str()));
        const pugi::xml_node opt =
            saved.child("parkpositions").find_child_by_attribute("parkpos", "id", "A1").child("opt");
        EXPECT_STREQ(opt.attribute("reg").value(), "PH-BVF");
        EXPECT_EQ(airports::lf_hours2bitset(opt.attribute("hh").value()), lf_hours(24, 33));
        EXPECT_FALSE(opt.next_sibling("opt"));
    }
}

// The save wrote a fresh file: the user's comments and note element were gone, unsaid.
TEST_F(LearnedRoundTrip, CommentsAndUnknownElementsStayInPlaceAcrossSaves) {
    testsupport::LogCapture log;
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        visitWithASave();
        const std::string text = testsupport::readFile(folder_ / kLearnedPath);
        for (const char* kept : {kStandComment, kSettingsComment, "<note stand=\"G0\">club aircraft only</note>"}) {
            EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
            EXPECT_EQ(text.find(kept), text.rfind(kept)) << kept << " once";
        }
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(kLearnedPath.c_str(), pugi::parse_default | pugi::parse_comments));
        const pugi::xml_node g0 = saved.child("parkpositions").find_child_by_attribute("parkpos", "id", "G0");
        ASSERT_TRUE(g0);
        EXPECT_EQ(g0.previous_sibling().type(), pugi::node_comment);
        EXPECT_STREQ(g0.previous_sibling().value(), " G0 added by hand ");
        EXPECT_STREQ(saved.child("parameters").first_child().value(), " range set for the club's fly-in ");
        EXPECT_EQ(saved.last_child().name(), std::string("notes"));
        EXPECT_EQ(saved.child("notes").previous_sibling().name(), std::string("parkpositions"));
        EXPECT_TRUE(g0.child("opt"));
        EXPECT_STREQ(g0.attribute("note").value(), "club stand");
    }
    EXPECT_EQ(log.text().find("added by hand not kept"), std::string::npos) << log.text();
}

// A comment inside a stand that the save no longer writes (a learned stand with nothing left
// to learn) has no place in the new file: the log and the status line say so before the save.
TEST_F(LearnedRoundTrip, WhatCannotBeKeptIsNamedBeforeTheFileIsWrittenOver) {
    std::string text = testsupport::readFile(folder_ / kLearnedPath);
    lf_insertBefore(text, "</parkpositions>", "<parkpos id=\"A3\" note=\"far\"><!-- A3 to be measured --></parkpos>");
    testsupport::writeFile(folder_ / kLearnedPath, text);
    testsupport::LogCapture log;
    visitWithASave();
    const std::string logged = log.text();
    const auto notKept = logged.find("\"" + kLearnedPath.string() +
                                     "\": 2 parts added by hand not kept (inside a stand or setting no longer saved): "
                                     "attribute note=\"far\" of <parkpos>, comment <!-- A3 to be measured -->");
    ASSERT_NE(notKept, std::string::npos) << logged;
    EXPECT_LT(notKept, logged.find("saved with 1 update")) << logged;
    EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath).find("A3 to be measured"), std::string::npos);
    EXPECT_NE(testsupport::readFile(folder_ / kLearnedPath).find(kStandComment), std::string::npos);
}

// Edited during the visit into a file that does not parse: written over, all of it was lost.
TEST_F(LearnedRoundTrip, AFileThatCannotBeReadAgainAtTheSaveIsNotWrittenOver) {
    ASSERT_EQ(load(), "");
    const std::string broken = testsupport::readFile(folder_ / kLearnedPath) + "<notes><note>unclosed";
    testsupport::writeFile(folder_ / kLearnedPath, broken);
    testsupport::LogCapture log;
    airports::g_parkAirportUpdateCount = 1;
    airports::gf_stopParkAirport();
    EXPECT_EQ(testsupport::readFile(folder_ / kLearnedPath), broken);
    EXPECT_NE(log.text().find("learned data of EHAM not saved: \"" + kLearnedPath.string() +
                              "\" could not be read again and is kept as it is"),
              std::string::npos)
        << log.text();
}

// --- the user's range

// With AUTO_RANGE on, LATERAL_RANGE holds the computed range (8 nm on the ground); the save wrote
// it, and the next visit took it for the range the user set: 40 became 8 after one visit.
TEST_F(ParkAirportLoading, TheUsersOwnRangeIsKeptAcrossVisitsWithTheAutomaticRange) {
    struct Case {
        const char* name;
        bool autoRange;
        std::int32_t expectedInFile;
    };
    const Case cases[] = {{"automatic range on", true, 40}, {"automatic range off", false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(kLearnedPath);
        core::AUTO_RANGE.setValue(c.autoRange);
        core::LATERAL_RANGE.setValue(40);
        airports::g_savedLateralRange = 40;  // as the start-up keeps it
        for (int visit = 1; visit <= 2; ++visit) {
            SCOPED_TRACE(visit);
            ASSERT_EQ(load(), "");
            if (c.autoRange) {
                EXPECT_EQ(airports::g_savedLateralRange.load(), 40);
            }
            core::LATERAL_RANGE.setValue(8);  // the range as the aircraft's situation gives it, or as typed
            airports::g_parkAirportUpdateCount = 1;
            airports::gf_stopParkAirport();
            pugi::xml_document saved;
            ASSERT_TRUE(saved.load_file(kLearnedPath.c_str()));
            EXPECT_EQ(airports::lf_apfParamInt(saved, core::LATERAL_RANGE.name), c.expectedInFile);
        }
    }
}

// --- what was learned

// Stand A1 holds a use of PH-TRA on Fridays at half hours 20-22 in the parking file; the
// learned file a use of the same aircraft at 20-21, with the callsigns given.
class LearnedUseOverAParkingFileUse : public ParkAirportLoading {
protected:
    void prepare(const char* archivedCallsign, const char* learnedCallsign) {
        pugi::xml_document archive;
        ASSERT_TRUE(archive.load_file(kArchivePath.c_str()));
        pugi::xml_node a1 = archive.child("parkpositions").find_child_by_attribute("parkpos", "id", "A1");
        a1.remove_children();
        const std::string archived = lf_use("20,21,22", archivedCallsign);
        ASSERT_TRUE(a1.append_buffer(archived.data(), archived.size()));
        ASSERT_TRUE(archive.save_file(kArchivePath.c_str()));
        writeLearned("", "<parkpos id=\"A1\">" + lf_use("20,21", learnedCallsign) + "</parkpos>");
    }
    static std::string lf_use(const char* hours, const char* callsign) {
        std::string use = std::string(R"(<opt reg="PH-TRA" airl="TRA" type="B738" day="5" hh=")") + hours + "\"";
        if (*callsign) use += std::string(" cs=\"") + callsign + "\"";
        return use + "/>";
    }
    // The uses of A1 that the learned file holds after a save, as "callsign hours".
    std::vector<std::string> savedUses() const {
        pugi::xml_document saved;
        EXPECT_TRUE(saved.load_file(kLearnedPath.c_str()));
        std::vector<std::string> uses;
        const pugi::xml_node a1 = saved.child("parkpositions").find_child_by_attribute("parkpos", "id", "A1");
        for (const pugi::xml_node opt : a1.children("opt"))
            uses.push_back(std::string(opt.attribute("cs").value()) + " " + opt.attribute("hh").value());
        return uses;
    }
};

// Folded into the parking file's TRA1070 use, the learned TRA9999 was gone after the first save.
TEST_F(LearnedUseOverAParkingFileUse, KeepsWhatWasLearnedAcrossSaves) {
    struct Case {
        const char* archived;
        const char* learned;
        std::vector<std::string> saved;
    };
    const Case cases[] = {
        {"TRA1070", "TRA9999", {"TRA9999 20,21"}},               // another flight: a use of its own
        {"TRA1070:TRA1071", "TRA1070:TRA2000", {"TRA1070:TRA2000 20,21"}},  // another couple callsign
        {"TRA1070", "TRA1070", {"TRA1070 20,21,22"}},             // the same use: one, with every half hour
        {"TRA1070", "", {"TRA1070 20,21,22"}},                    // nothing learned to lose
        {"", "TRA9999", {"TRA9999 20,21,22"}},                    // the callsign the use lacked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archived) + " / " + c.learned);
        prepare(c.archived, c.learned);
        for (int visit = 1; visit <= 2; ++visit) {
            SCOPED_TRACE(visit);
            ASSERT_EQ(load(), "");
            airports::g_parkAirportUpdateCount = 1;
            airports::gf_stopParkAirport();
            EXPECT_EQ(savedUses(), c.saved);
        }
    }
}

// --- how the file lies on disk

std::string lf_replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The learned file of LearnedRoundTrip as an editor on Windows saves it: a byte order mark,
// CR LF line ends, a declaration with its encoding and standalone, an editor's processing
// instruction and a document type.
class HandSavedLearnedFile : public LearnedRoundTrip {
protected:
    void SetUp() override {
        LearnedRoundTrip::SetUp();
        std::string text = testsupport::readFile(folder_ / kLearnedPath);
        const auto declarationEnd = text.find("?>\n");
        ASSERT_NE(declarationEnd, std::string::npos);
        text = std::string(kDeclaration) + "\n" + kInstruction + "\n" + kDocumentType + "\n" +
               text.substr(declarationEnd + 3);
        text = "\xEF\xBB\xBF" + lf_replaceAll(text, "\n", "\r\n");
        testsupport::writeFile(folder_ / kLearnedPath, text);
    }
    static constexpr const char* kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    static constexpr const char* kInstruction = R"(<?editor name="notepad" tabs="4"?>)";
    static constexpr const char* kDocumentType = "<!DOCTYPE learned>";
};

// Each was dropped by the next save, and the status line said only "saved with 1 update".
TEST_F(HandSavedLearnedFile, KeepsItsMarkLineEndsDeclarationAndInstructionsAcrossSaves) {
    testsupport::LogCapture log;
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        visitWithASave();
        const std::string text = testsupport::readFile(folder_ / kLearnedPath);
        const std::string start = std::string("\xEF\xBB\xBF") + kDeclaration + "\r\n" + kInstruction + "\r\n" + kDocumentType + "\r\n";
        EXPECT_EQ(text.substr(0, start.size()), start);
        EXPECT_EQ(lf_replaceAll(text, "\r\n", "").find('\n'), std::string::npos) << "every line ends in CR LF";
        for (const char* kept : {kStandComment, kSettingsComment, kInstruction, kDocumentType}) {
            EXPECT_NE(text.find(kept), std::string::npos) << kept;
            EXPECT_EQ(text.find(kept), text.rfind(kept)) << kept << " once";
        }
        ASSERT_EQ(load(), "");  // read back whole, as learned
        ASSERT_NE(stand("G0"), nullptr);
        EXPECT_EQ(stand("A1")->options.size(), 1u);
    }
    EXPECT_EQ(log.text().find("added by hand not kept"), std::string::npos) << log.text();
}

// A file in another encoding is written in it again: the declaration names it, and written as
// UTF-8 under an ISO-8859-1 declaration, the é of a comment became two characters at the next read.
TEST_F(LearnedRoundTrip, StaysInTheEncodingItWasSavedIn) {
    const std::string utf8 = testsupport::readFile(folder_ / kLearnedPath);
    const auto bodyStart = utf8.find("?>\n") + 3;
    struct Case {
        const char* name;
        std::string file;
        std::string kept;  // bytes found again after each save
    };
    std::u16string utf16 = core::gf_utf8ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<!-- caf\xC3\xA9 -->\r\n" +
                                                lf_replaceAll(utf8.substr(bodyStart), "\n", "\r\n"));
    std::string utf16le = "\xFF\xFE";
    for (const char16_t unit : utf16) utf16le += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    const Case cases[] = {
        {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- caf\xE9 -->\n" + utf8.substr(bodyStart),
         "<!-- caf\xE9 -->\n"},
        {"UTF-16 with a mark and CR LF", utf16le, std::string("\xFF\xFE<\0?\0x\0", 8)},
        {"UTF-16 with a mark and CR LF: the comment", utf16le, std::string("\xE9\0 \0-\0-\0>\0\r\0\n\0", 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(folder_ / kLearnedPath, c.file);
        for (int visit = 1; visit <= 2; ++visit) {
            SCOPED_TRACE(visit);
            visitWithASave();
            const std::string text = testsupport::readFile(folder_ / kLearnedPath);
            EXPECT_NE(text.find(c.kept), std::string::npos);
            ASSERT_EQ(load(), "");
            ASSERT_NE(stand("G0"), nullptr);
        }
    }
}

// A processing instruction inside a stand the save no longer writes is named before the file
// is written over; it was not named at all.
TEST_F(LearnedRoundTrip, AnInstructionThatCannotBeKeptIsNamed) {
    std::string text = testsupport::readFile(folder_ / kLearnedPath);
    lf_insertBefore(text, "</parkpositions>", "<parkpos id=\"A3\"><?measure again?></parkpos>");
    testsupport::writeFile(folder_ / kLearnedPath, text);
    testsupport::LogCapture log;
    visitWithASave();
    EXPECT_NE(log.text().find("1 part added by hand not kept (inside a stand or setting no longer saved): "
                              "processing instruction <?measure again?>"),
              std::string::npos)
        << log.text();
}

}  // namespace
