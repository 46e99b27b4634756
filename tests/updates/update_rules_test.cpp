// The pure rules of the updates: which archive entries are written, when the archive is
// fetched, and the summary line.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "updates/archive_entry_rules.h"
#include "updates/update_checks.h"

namespace {

using updates::ArchiveEntryKind;

// Each name goes through both gf_archiveEntryKind and gf_archiveEntryTarget, so the two have to
// agree: a ParkingFile yields a relative target, an Unsafe name yields none. For Folder and
// NotParking rows only the kind is compared, so the test leaves their target open.
TEST(ArchiveEntryRules, KindAndTargetOfEachName) {
    struct Case {
        const char* name;
        ArchiveEntryKind kind;
        const char* target;  // generic form; nullptr: none
    };
    // A backslash counts as a separator: archive\stock\LFPG.xml gives the target
    // archive/stock/LFPG.xml, and a .. between backslashes is refused like one between slashes.
    // The ending is compared with its case, so UPPER.XML is NotParking. An empty or single-dot
    // part makes a name Unsafe, and so does a first part other than archive.
    const Case cases[] = {
        {"archive/", ArchiveEntryKind::Folder, nullptr},
        {"archive/stock/", ArchiveEntryKind::Folder, nullptr},
        {"archive/stock/EGLL.xml", ArchiveEntryKind::ParkingFile, "archive/stock/EGLL.xml"},
        {"archive/simaddon/EHAM.xml", ArchiveEntryKind::ParkingFile, "archive/simaddon/EHAM.xml"},
        {"archive/thirdparty/PubA/KJFK.xml", ArchiveEntryKind::ParkingFile, "archive/thirdparty/PubA/KJFK.xml"},
        {"archive\\stock\\LFPG.xml", ArchiveEntryKind::ParkingFile, "archive/stock/LFPG.xml"},
        {"archive/readme.txt", ArchiveEntryKind::NotParking, nullptr},
        {"archive/stock/UPPER.XML", ArchiveEntryKind::NotParking, nullptr},
        {"archive/stock/EGLL.xml.bak", ArchiveEntryKind::NotParking, nullptr},
        {"../evil.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"archive/../../evil.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"archive/stock/../../../evil.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"archive\\..\\..\\evil.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"/archive/stock/EGLL.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"C:/archive/stock/EGLL.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"archive/C:evil.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"archive//stock/EGLL.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"archive/./stock/EGLL.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"learned/stock/EGLL.xml", ArchiveEntryKind::Unsafe, nullptr},
        {"EGLL.xml", ArchiveEntryKind::Unsafe, nullptr},
        {".xml", ArchiveEntryKind::Unsafe, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(updates::gf_archiveEntryKind(c.name), c.kind) << c.name;
        const std::optional<std::filesystem::path> target = updates::gf_archiveEntryTarget(c.name);
        if (c.kind == ArchiveEntryKind::ParkingFile) {
            // ASSERT rather than EXPECT, because the lines below dereference the optional; an
            // empty one has to end the test here.
            ASSERT_TRUE(target.has_value()) << c.name;
            EXPECT_EQ(target->generic_string(), c.target) << c.name;
            EXPECT_TRUE(target->is_relative()) << c.name;
        } else if (c.kind == ArchiveEntryKind::Unsafe) {
            EXPECT_FALSE(target.has_value()) << c.name;
        }
    }
}

// The archive is due when the server is newer, when a folder is missing, or when the server went
// back to a base version, 1.0.0 or 0.1.0, that differs from the installed one. So 1.0.0 against
// 1.3.0 is due, while 0.9.0 against 1.3.0 is not.
TEST(ArchiveDecision, WhenTheArchiveIsFetched) {
    struct Case {
        const char* name;
        core::Version server;
        core::Version installed;
        bool foldersMissing;
        bool due;
    };
    // The empty braces of the first row are a default Version, standing for nothing installed. The
    // numeric row guards against comparing as text, where 1.10.0 would sort before 1.9.9.
    const Case cases[] = {
        {"first start", {1, 2, 0}, {}, false, true},
        {"server newer", {1, 3, 1}, {1, 3, 0}, false, true},
        {"numeric compare", {1, 10, 0}, {1, 9, 9}, false, true},
        {"equal, folders present", {1, 3, 0}, {1, 3, 0}, false, false},
        {"equal, a folder missing", {1, 3, 0}, {1, 3, 0}, true, true},
        {"server reset to 1.0.0", {1, 0, 0}, {1, 3, 0}, false, true},
        {"server reset to 0.1.0", {0, 1, 0}, {1, 3, 0}, false, true},
        {"server older, not a base version", {0, 9, 0}, {1, 3, 0}, false, false},
        {"server older, folder missing", {0, 9, 0}, {1, 3, 0}, true, true},
        {"base version equal to installed", {1, 0, 0}, {1, 0, 0}, false, false},
        {"1.0.1 is no base version", {1, 0, 1}, {1, 3, 0}, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updates::gf_archiveDue(c.server, c.installed, c.foldersMissing), c.due) << c.name;
}

// The names keep the order they are given in. No name gives an empty line without the heading, and
// from two names on the heading says versions.
TEST(UpdateSummaryLine, NamesInOrderWithPlural) {
    EXPECT_EQ(updates::gf_summaryLine({}), "");
    EXPECT_EQ(updates::gf_summaryLine({"dbase.xml"}), "==> New version for: dbase.xml");
    EXPECT_EQ(updates::gf_summaryLine({"Vurn", "archive"}), "==> New versions for: Vurn, archive");
    EXPECT_EQ(updates::gf_summaryLine({"Vurn", "dbase.xml", "archive", "AIG-regcodes.xml"}),
              "==> New versions for: Vurn, dbase.xml, archive, AIG-regcodes.xml");
}

}  // namespace

#include "updates/downloads.h"
#include "updates/update_host.h"

namespace {

TEST(UpdateUrl, BaseAndPathJoinedByExactlyOneSlash) {
    struct Case {
        const char* base;
        const char* path;
        const char* url;
    };
    // The rows cover no slash at the joint, one, and three in total (two ending the base, one
    // starting the path).
    const Case cases[] = {
        {"https://downloads.example", "downloads/dbase/version.json", "https://downloads.example/downloads/dbase/version.json"},
        {"https://downloads.example/", "downloads/dbase/version.json", "https://downloads.example/downloads/dbase/version.json"},
        {"http://127.0.0.1:8080//", "/downloads/aig/AIG-regcodes.xml", "http://127.0.0.1:8080/downloads/aig/AIG-regcodes.xml"},
    };
    for (const Case& c : cases) {
        // The lambda holds c by reference, which is enough because the address is built within the
        // same pass of the loop.
        updates::gf_updateHost().serverBase = [&] { return std::string(c.base); };
        EXPECT_EQ(updates::gf_updateUrl(c.path), c.url) << c.base;
    }
    // The host outlives this test, and its serverBase still refers to a loop variable that is
    // gone. The checks above are EXPECTs, so a failing row does not skip this reset.
    updates::gf_resetUpdateHost();
}

}  // namespace
