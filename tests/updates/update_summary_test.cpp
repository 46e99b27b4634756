// "Check version": which of the program and its data sets are newer on the server.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/parameter_catalogue.h"
#include "update_fixture.h"
#include "updates/update_checks.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using updatetest::UpdateTest;

// Only the three data sets have their installed version set here. The program's own comes from
// elsewhere: the rows below need it to be at least 9.0.1 and lower than 9.0.2.
class UpdateSummary : public UpdateTest {
protected:
    // Takes the archive before aig, the other way round from the server versions in the table
    // below.
    void installed(const char* dbase, const char* archive, const char* aig) {
        core::DBASE_VERSION.setValue(dbase);
        core::ARCHIVE_VERSION.setValue(archive);
        core::AIG_VERSION.setValue(aig);
    }
};

TEST_F(UpdateSummary, NamesWhatIsNewer) {
    struct Case {
        const char* name;
        standin::SampleRelease server;
        const char* line;
    };
    // The server versions stand in the order program, dbase.xml, AIG-regcodes.xml, archive. In the
    // third row the 1.0.1 comes last, so the line names the archive. In the fourth, 1.0.10 against
    // 1.0.0 names dbase.xml.
    const Case cases[] = {
        {"nothing newer", {"9.0.1", "1.0.0", "1.0.0", "1.0.0"}, ""},
        {"only the database", {"9.0.1", "1.1.0", "1.0.0", "1.0.0"}, "==> New version for: dbase.xml"},
        {"program and archive", {"9.0.2", "1.0.0", "1.0.0", "1.0.1"}, "==> New versions for: Vurn, archive"},
        {"all four", {"10.0.0", "1.0.10", "2.0.0", "1.1.0"},
         "==> New versions for: Vurn, dbase.xml, archive, AIG-regcodes.xml"},
        {"older everywhere", {"9.0.0", "0.9.0", "0.9.0", "0.9.0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installed("1.0.0", "1.0.0", "1.0.0");
        standin::gf_addSampleRelease(server, c.server);
        // Drops what the row before asked for, including the requests of its closing
        // gf_checkForUpdates, so that the list below holds this row's summary only.
        server.clearRequests();

        const updates::UpdateSummary summary = updates::gf_summariseUpdates();
        EXPECT_EQ(summary.line, c.line);
        EXPECT_THAT(summary.unanswered, IsEmpty());
        // Nothing but the four version documents, in order; no parameter changes.
        EXPECT_THAT(server.requests(),
                    ElementsAre("downloads/release/version.json", "downloads/dbase/version.json",
                                "downloads/archive/msfs/version.json", "downloads/aig/version.json"));
        EXPECT_EQ(core::DBASE_VERSION.value(), "1.0.0");
        // Called after the request list was compared, so what it fetches itself does not disturb
        // that check.
        EXPECT_EQ(updates::gf_checkForUpdates(), c.line);
    }
}

TEST_F(UpdateSummary, UnreachableServerIsNotUpToDate) {
    installed("", "", "");
    // The host's serverBase reads baseUrl at each call, so a change after SetUp still takes
    // effect. The line is empty here just as when nothing is newer; only the unanswered names tell
    // the two apart.
    baseUrl = closedPortUrl();
    const updates::UpdateSummary summary = updates::gf_summariseUpdates();
    EXPECT_EQ(summary.line, "");
    EXPECT_THAT(summary.unanswered, ElementsAre("Vurn", "dbase.xml", "archive", "AIG-regcodes.xml"));
}

TEST_F(UpdateSummary, DataSetWithoutVersionIsNeverNewer) {
    installed("", "", "");
    standin::gf_addSampleRelease(server, {"9.0.1", "", "1.0.0", "1.0.0"});
    // With its document gone, dbase.xml moves to the unanswered names and stays out of the line.
    // The other two count as newer because any server version beats an empty installed one.
    server.remove("downloads/dbase/version.json");
    const updates::UpdateSummary summary = updates::gf_summariseUpdates();
    EXPECT_EQ(summary.line, "==> New versions for: archive, AIG-regcodes.xml");
    EXPECT_THAT(summary.unanswered, ElementsAre("dbase.xml"));
}

}  // namespace
