// The parking files that come with the program, put into airports/archive at a start.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "updates/shipped_parking.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

class ShippedParking : public ::testing::Test {
protected:
    fs::path shipped(const fs::path& relative) const { return work / "input" / "parking" / relative; }
    fs::path archive(const fs::path& relative) const { return work / "airports" / "archive" / relative; }

    testsupport::TempFolder work;
    testsupport::LogCapture log;
};

TEST_F(ShippedParking, AFirstStartGetsEveryShippedFileInItsArchiveFolder) {
    writeFile(shipped("stock/EHAM.xml"), "<eham/>");
    writeFile(shipped("thirdparty/SampleWorks/EBBR.xml"), "<ebbr/>");
    writeFile(shipped("stock/readme.txt"), "no parking file");
    EXPECT_EQ(updates::gf_installShippedParkingFiles(work.path()), 2);
    EXPECT_EQ(readFile(archive("stock/EHAM.xml")), "<eham/>");
    EXPECT_EQ(readFile(archive("thirdparty/SampleWorks/EBBR.xml")), "<ebbr/>");
    EXPECT_FALSE(fs::exists(archive("stock/readme.txt")));
    EXPECT_FALSE(fs::exists(archive("stock/EHAM.xml.new")));
    const std::string line = "2 parking files installed from " + (fs::path("input") / "parking").string() + " into " +
                             (fs::path("airports") / "archive").string();
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
}

TEST_F(ShippedParking, AFileAlreadyInTheArchiveStays) {
    // The archive's download (or the copy of an earlier start, or a program update unpacked
    // over the old one) put it there: a shipped file never takes its place.
    writeFile(shipped("stock/EHAM.xml"), "<shipped/>");
    writeFile(archive("stock/EHAM.xml"), "<downloaded/>");
    EXPECT_EQ(updates::gf_installShippedParkingFiles(work.path()), 0);
    EXPECT_EQ(readFile(archive("stock/EHAM.xml")), "<downloaded/>");
    EXPECT_EQ(log.text().find("installed"), std::string::npos);
}

TEST_F(ShippedParking, WithoutShippedFilesNothingHappens) {
    EXPECT_EQ(updates::gf_installShippedParkingFiles(work.path()), 0);
    EXPECT_FALSE(fs::exists(work / "airports"));
    EXPECT_EQ(log.text(), "");
}

}  // namespace
