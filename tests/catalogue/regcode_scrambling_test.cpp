/*
 * Round-trip tests for the stored forms of registrations, aircraft type codes and airline codes.
 * Each encodes a plain value, checks the characters of the stored text and decodes it again.
 * Registrations keep their length and their plus signs, type codes have two to four characters,
 * and three-character airline codes grow to six with filler drawn from a random engine. Bad input
 * is covered too, where some functions throw and others return a short or empty result.
 */
#include "catalogue/regcode_scrambling.h"

#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "catalogue/regcode_encoding.h"

namespace {

using namespace catalogue;

// Every character a scrambled value may hold must survive an XML attribute and a comma list.
void expectListAndXmlSafe(const std::string& stored, const std::string& what) {
    // In ASCII the comma and the plus sign lie just below '-', so the range check already shuts
    // them out; the second check spells out the characters that would break a list or attribute.
    for (char c : stored) {
        EXPECT_TRUE(c >= '-' && c <= 'Z') << what << " gave '" << c << "'";
        EXPECT_EQ(std::string(" \t\r\n,\"&+").find(c), std::string::npos) << what << " gave '" << c << "'";
    }
}

// The plus sign is left out because registrations carry it through unchanged, which the check
// above would reject.
const std::string kAllPlain = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";

TEST(RegcodeScrambling, RegistrationsRoundTrip) {
    for (const std::string plain : {"PH-BXA", "D-AINA", "N123XA", "G-EZAA", "EI-XRA", "A", "AB",
                                    "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-",
                                    "PH+BX+A", "+"}) {
        const std::string stored = gf_encryptRegcode(plain);
        // Must stop the test on a mismatch, since the loop below indexes the stored text by
        // positions of the plain one.
        ASSERT_EQ(stored.size(), plain.size()) << plain;
        EXPECT_EQ(lf_decryptRegcodeField(stored), plain) << plain;
        // A plus sign stays where it was, and no other character may turn into one, or decoding
        // could not tell the two apart.
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (plain[i] == '+')
                EXPECT_EQ(stored[i], '+') << plain << " at " << i;
            else
                EXPECT_NE(stored[i], '+') << plain << " at " << i;
    }
}

TEST(RegcodeScrambling, EveryCharacterAtEveryPositionStaysSafe) {
    // 60 positions: beyond the key's length the key starts over instead of reading past it.
    for (std::size_t pos = 0; pos < 60; ++pos)
        for (char c : kAllPlain) {
            const std::string plain = std::string(pos, 'A') + c;
            const std::string stored = gf_encryptRegcode(plain);
            expectListAndXmlSafe(stored.substr(0, stored.size()), plain);
            EXPECT_EQ(lf_decryptRegcodeField(stored), plain);
        }
}

TEST(RegcodeScrambling, LowerCaseThrows) {
    try {
        gf_encryptRegcode("PH-bxa");
        FAIL() << "lower case accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "regcode encrypt error");
    }
}

TEST(RegcodeScrambling, EmptyStaysEmpty) {
    EXPECT_EQ(gf_encryptRegcode(""), "");
    EXPECT_EQ(lf_decryptRegcodeField(""), "");
    EXPECT_EQ(gf_decryptAirline(""), "");
    EXPECT_EQ(lf_decryptTypeCode(""), "");
}

TEST(TypeCodeScrambling, EveryCharacterRoundTripsAtEveryLength) {
    for (std::size_t length : {2u, 3u, 4u})
        for (std::size_t pos = 0; pos < length; ++pos)
            for (char c : kAllPlain) {
                // Only one position varies at a time: length 3, position 1 and 'Z' give "BZB".
                std::string plain(length, 'B');
                plain[pos] = c;
                const std::string stored = gf_encodeTypeCode(plain);
                expectListAndXmlSafe(stored, plain);
                EXPECT_EQ(lf_decryptTypeCode(stored), plain);
            }
}

TEST(TypeCodeScrambling, OddLengths) {
    EXPECT_EQ(lf_decryptTypeCode("X"), "");              // no second character to read
    EXPECT_EQ(lf_decryptTypeCode("ABCDEFG").size(), 2u);  // too long: two characters, no read past the end
    EXPECT_THROW(gf_encodeTypeCode("A"), std::invalid_argument);
    EXPECT_THROW(gf_encodeTypeCode("A320X"), std::invalid_argument);
    // The length is allowed here, so it is the lower-case letter that is refused.
    EXPECT_THROW(gf_encodeTypeCode("a320"), std::invalid_argument);
}

TEST(AirlineScrambling, RoundTripsWithAnyFiller) {
    // The fixed seed makes runs repeatable, while the engine moves on between calls. The decoder
    // never receives it, so the result must not depend on the filler.
    std::mt19937 engine(7);
    for (int round = 0; round < 20; ++round)
        for (std::size_t pos = 0; pos < 3; ++pos)
            for (char c : kAllPlain) {
                std::string plain = "KLM";
                plain[pos] = c;
                const std::string stored = gf_encodeAirline(plain, engine);
                ASSERT_EQ(stored.size(), 6u);
                expectListAndXmlSafe(stored, plain);
                EXPECT_EQ(gf_decryptAirline(stored), plain);
            }
}

TEST(AirlineScrambling, PlainThreeLettersPassAndOtherLengthsThrow) {
    EXPECT_EQ(gf_decryptAirline("KLM"), "KLM");
    // These lengths surround the two accepted ones, three for a plain code and six for a stored
    // one.
    for (const char* bad : {"K", "KL", "KLMX", "KLMXY", "KLMXYZW"}) {
        try {
            gf_decryptAirline(bad);
            FAIL() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "decrypt airl \"" + std::string(bad) + "\" error");
        }
    }
}

}  // namespace
