/*
 * Round-trips the meta header through pugixml and runs the check over good and bad headers. The
 * writer and the check share the g_meta globals: the check leaves what it read in them, so a test
 * looks at its result and at those values. A failed check also writes a line to the log, which
 * each test captures.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "core/clock.h"
#include "core/meta_info.h"
#include "support/log_capture.h"
#include "support/text.h"

namespace {

using testsupport::contains;

TEST(MetaInfo, WrittenHeaderPassesTheCheckAndCarriesABlankPaddedDate) {
    testsupport::LogCapture log;
    const core::FixedWallClock clock(1717675200);  // 6 Jun 2024 12:00 UTC
    pugi::xml_document doc;
    ASSERT_TRUE(core::gf_writeMetaInfo(doc));
    // A second top-level element stands in for the payload, so the order test below can show that
    // the header comes first.
    doc.append_child("liveries");

    std::ostringstream out;
    doc.save(out);
    const std::string text = out.str();
    EXPECT_TRUE(contains(text, "<info name=\"author\" value=\"Vurn\" />"));
    EXPECT_TRUE(contains(text, "<info name=\"version\" value=\"9.0.1\" />"));
    // The day fills two characters, padded with a blank, so the 6th leaves two spaces after the
    // month.
    EXPECT_TRUE(contains(text, "<info name=\"date\" value=\"Jun  6, 2024\" />"));
    EXPECT_TRUE(contains(text, "<info name=\"copyright\" value=\"" + core::g_metaCopyright.value() + "\" />"));
    EXPECT_LT(text.find("<meta>"), text.find("<liveries"));

    pugi::xml_document back;
    ASSERT_TRUE(back.load_string(text.c_str()));
    EXPECT_TRUE(core::gf_checkMetaInfo(back));
    EXPECT_EQ(core::g_metaDate.value(), "Jun  6, 2024");
    EXPECT_FALSE(contains(log.text(), "meta data incorrect?"));
}

struct HeaderCase {
    const char* name;
    const char* xml;
    bool passes;
};

TEST(MetaInfo, CheckOnlyAsksForAuthorDateAndVersion) {
    const HeaderCase cases[] = {
        {"complete",
         "<meta><info name='author' value='Vurn'/><info name='version' value='9.0.1'/>"
         "<info name='date' value='Jun  6, 2024'/><info name='copyright' value='c'/></meta><a/>",
         true},
        {"reordered with an extra item",
         "<meta><info name='extra' value='x'/><info name='date' value='d'/><info name='version' value='v'/>"
         "<info name='author' value='a'/></meta><a/>",
         true},
        {"empty author, no copyright",
         "<meta><info name='author' value=''/><info name='version' value='v'/><info name='date' value='d'/></meta>",
         true},
        {"author without value attribute",
         "<meta><info name='author'/><info name='version' value='v'/><info name='date' value='d'/></meta>", true},
        {"no meta", "<a><info name='author' value='a'/></a>", false},
        {"date missing", "<meta><info name='author' value='a'/><info name='version' value='v'/></meta>", false},
        {"meta not at the top", "<a><meta><info name='author' value='a'/><info name='version' value='v'/>"
                                "<info name='date' value='d'/></meta></a>",
         false},
    };
    for (const HeaderCase& c : cases) {
        // A new capture per case keeps the message of an earlier failing case from counting for
        // the next one.
        testsupport::LogCapture log;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml)) << c.name;
        EXPECT_EQ(core::gf_checkMetaInfo(doc), c.passes) << c.name;
        EXPECT_EQ(contains(log.text(), "===> meta data incorrect?\n"), !c.passes) << c.name;
    }
}

TEST(MetaInfo, FailedCheckLeavesWhatWasFoundAndEmptiesTheMissingItem) {
    testsupport::LogCapture log;
    // The stale text proves that the check itself empties the item it does not find, rather than
    // leaving the last value standing.
    core::g_metaVersion.setValue("old");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<meta><info name='author' value='someone'/><info name='date' value='May 1'/></meta>"));
    EXPECT_FALSE(core::gf_checkMetaInfo(doc));
    EXPECT_EQ(core::g_metaAuthor.value(), "someone");
    EXPECT_EQ(core::g_metaDate.value(), "May 1");
    EXPECT_EQ(core::g_metaVersion.value(), "");
}

}  // namespace
