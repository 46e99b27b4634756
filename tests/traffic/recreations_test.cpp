// Rule 30 of trajectory-check: the aircraft removed and created again within 30 s, each with the
// reason the program's log gives for its removal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "recreations.h"
#include "support/trajectory_checker.h"

namespace {

using testsupport::ObjectHistory;

ObjectHistory lf_object(std::uint32_t id, const char* tail, double from_s, double to_s, double lat_deg) {
    ObjectHistory h;
    h.objectId = id;
    h.atcId = tail;
    for (const double t : {from_s, to_s})
        h.points.push_back({static_cast<std::int64_t>(t * 1e6), lat_deg, 4.76, 0.0, 0.0, 0.0, 0.0});
    return h;
}

// SAS706 vanishes at 77.9 s and is back 2 s later 189 m on; KLM1 comes back 40 s after it went,
// a new appearance; DAL2 never goes.
TEST(Recreations, CountsThoseCreatedAgainWithin30sEachWithItsReason) {
    const std::vector<ObjectHistory> histories{lf_object(1, "SAS706", 10.0, 77.9, 52.3),
                                               lf_object(2, "KLM1", 10.0, 20.0, 52.3),
                                               lf_object(3, "SAS706", 79.9, 90.0, 52.3 + 189.0 / 111120.0),
                                               lf_object(4, "KLM1", 60.0, 90.0, 52.3), lf_object(5, "DAL2", 5.0, 90.0, 52.3)};
    const auto found = testsupport::gf_recreations(histories);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].atcId, "SAS706");
    EXPECT_EQ(found[0].removedObject, 1u);
    EXPECT_EQ(found[0].createdObject, 3u);
    EXPECT_NEAR(found[0].moved_m, 189.0, 0.5);
    std::istringstream log("Traffic: 14 live aircraft created, 1 removed\n"
                           "E10     : KLM7     removed because of new SAS706\n"
                           "          SAS706   jumped 189 m, created again there 12:01:18\n");
    EXPECT_EQ(trajectorycheck::gf_recreationsText(found, trajectorycheck::gf_removalLines(log)),
              "created again: 1 aircraft removed and created again within 30 s\n"
              "  SAS706 created again at 79.9 s, 2.0 s after its last position, 189 m from it: SAS706   jumped 189 m, "
              "created again there 12:01:18");
    std::istringstream silent("");
    EXPECT_NE(trajectorycheck::gf_recreationsText(found, trajectorycheck::gf_removalLines(silent))
                  .find("reason not in the log"),
              std::string::npos);
}

}  // namespace
