/*
 * Scrambles short codes by shifting characters within the range '-' to 'Z', and reads them back.
 * Registration codes keep their order and are shifted by a key that depends on the position; type
 * and airline codes are also reordered, by a table chosen by length. Both ways share the same
 * tables and the same wrap-around, so changing a key entry makes text stored earlier unreadable.
 * The encoders for type and airline codes check their input's characters, while the readers check
 * lengths only.
 */
#include "catalogue/regcode_scrambling.h"

#include <array>
#include <span>
#include <stdexcept>

#include "catalogue/regcode_encoding.h"
#include "core/log.h"

namespace catalogue {

namespace {

// The range of scrambled characters. It holds every character of a plain code and excludes
// '+' (43, passed through unchanged), ',' (44), blanks, '"' and '&'. Its size equals the
// wrap step, so one correction always inverts an addition of a key entry in [0, 46).
constexpr int kRangeLow = '-';   // 45
constexpr int kRangeHigh = 'Z';  // 90
constexpr int kWrapStep = 46;

// One entry per character position; longer texts start over at the beginning.
constexpr std::array<int, 24> kPositionKey{17, 3, 29, 11, 41, 8, 23, 36, 5, 14, 32, 19,
                                           2, 44, 27, 9, 38, 21, 12, 30, 6, 25, 40, 15};

struct CodeKeyEntry {
    std::size_t sourcePos;  // input character the output character comes from
    int offset;             // added to it when reading
};
constexpr std::array<CodeKeyEntry, 3> kTypeKey3{{{2, 13}, {0, 31}, {1, 7}}};
constexpr std::array<CodeKeyEntry, 4> kTypeKey4{{{3, 22}, {1, 5}, {0, 37}, {2, 18}}};
constexpr std::array<CodeKeyEntry, 2> kTypeKey2{{{1, 26}, {0, 11}}};
// The code sits at positions 4, 1 and 3 of the stored text; positions 0, 2 and 5 are filler that
// reading ignores.
constexpr std::array<CodeKeyEntry, 3> kAirlineKey{{{4, 19}, {1, 34}, {3, 8}}};
constexpr std::size_t kAirlineStoredLength = 6;

// One correction is enough for input in the range: 'Z' (90) plus 44 is 134 and wraps to 88, '-'
// (45) minus 44 is 1 and wraps to 47.
char lf_wrap(int code) {
    if (code > kRangeHigh)
        code -= kWrapStep;
    else if (code < kRangeLow)
        code += kWrapStep;
    return static_cast<char>(code);
}

// Through unsigned char a byte above 127 stays positive, so it counts as above the range, not
// below it.
int lf_code(char c) { return static_cast<unsigned char>(c); }

// Any length other than 3 or 4 gets the two-character key, which reads positions 0 and 1, so the
// caller must turn away shorter text first.
std::span<const CodeKeyEntry> lf_typeKeyFor(std::size_t length) {
    if (length == 3) return kTypeKey3;
    if (length == 4) return kTypeKey4;
    return kTypeKey2;
}

std::string lf_decodeWithKey(std::string_view in, std::span<const CodeKeyEntry> key) {
    std::string out(key.size(), ' ');
    for (std::size_t j = 0; j < key.size(); ++j) out[j] = lf_wrap(lf_code(in[key[j].sourcePos]) + key[j].offset);
    return out;
}

// The inverse of lf_decodeWithKey: "A20" is stored as "AW4", its 'A' (65 - 13 = 52, '4') going to
// position 2. Positions the key does not name keep what stored already held.
void lf_encodeWithKey(std::string_view plain, std::span<const CodeKeyEntry> key, std::string& stored) {
    for (std::size_t j = 0; j < key.size(); ++j)
        stored[key[j].sourcePos] = lf_wrap(lf_code(plain[j]) - key[j].offset);
}

bool lf_inRange(char c) { return lf_code(c) >= kRangeLow && lf_code(c) <= kRangeHigh; }

void lf_requireScramblable(std::string_view plain) {
    if (!gf_isScramblableText(plain))
        throw std::invalid_argument("\"" + std::string(plain) + "\" holds a character that cannot be scrambled");
}

}  // namespace

std::string gf_encryptRegcode(std::string_view plain) {
    if (plain.empty()) return {};
    // Such lengths are only logged; the text is still scrambled, with the 25th character using the
    // first key entry again.
    if (plain.size() == 1 || plain.size() >= 25) core::g_logger.logError(plain);
    std::string out(plain.size(), ' ');
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        // Lower case lies above the range and would not survive the way back: 'a' in first place
        // would become 'D' and be read as '3'.
        if (c >= 'a' && c <= 'z') {
            core::g_logger.logf("lower case in regcode encryp {}", plain);
            throw std::runtime_error("regcode encrypt error");
        }
        // "N1" becomes "14": 78 + 17 = 95 wraps to 49, and 49 + 3 is 52. A '+' is not shifted but
        // still uses up its key position.
        out[i] = (c == '+') ? c : lf_wrap(lf_code(c) + kPositionKey[i % kPositionKey.size()]);
    }
    return out;
}

// The key follows the position, so the field must be passed whole from its first character; a part
// cut from its middle would decode wrongly.
std::string lf_decryptRegcodeField(std::string_view scrambled) {
    std::string out(scrambled.size(), ' ');
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const char c = scrambled[i];
        out[i] = (c == '+') ? c : lf_wrap(lf_code(c) - kPositionKey[i % kPositionKey.size()]);
    }
    return out;
}

std::string gf_decryptAirline(std::string_view scrambled) {
    if (scrambled.empty()) return {};
    if (scrambled.size() == kAirlineStoredLength) return lf_decodeWithKey(scrambled, kAirlineKey);
    // Three characters are taken for a plain code and returned unchanged after logging; the
    // remaining lengths throw.
    if (scrambled.size() == 3) {
        core::g_logger.logErrorf("Unencrypted airline {} in decrypt airl?", scrambled);
        return std::string(scrambled);
    }
    throw std::runtime_error(fmt::format("decrypt airl \"{}\" error", scrambled));
}

std::string lf_decryptTypeCode(std::string_view scrambled) {
    if (scrambled.empty()) return {};
    if (scrambled.size() == 1) {
        // A 2-character key needs two input characters.
        core::g_logger.logErrorf("type code \"{}\" too short, ignored", scrambled);
        return {};
    }
    return lf_decodeWithKey(scrambled, lf_typeKeyFor(scrambled.size()));
}

// Empty text passes, so the encoders check the length themselves.
bool gf_isScramblableText(std::string_view plain) {
    for (char c : plain)
        if (!lf_inRange(c)) return false;
    return true;
}

std::string gf_encodeTypeCode(std::string_view plainType) {
    if (plainType.size() < 2 || plainType.size() > 4)
        throw std::invalid_argument("type code \"" + std::string(plainType) + "\" must have 2 to 4 characters");
    lf_requireScramblable(plainType);
    std::string stored(plainType.size(), ' ');
    lf_encodeWithKey(plainType, lf_typeKeyFor(plainType.size()), stored);
    return stored;
}

std::string gf_encodeAirline(std::string_view plainAirline, std::mt19937& engine) {
    if (plainAirline.size() != 3)
        throw std::invalid_argument("airline code \"" + std::string(plainAirline) + "\" must have 3 characters");
    lf_requireScramblable(plainAirline);
    std::uniform_int_distribution<int> filler(kRangeLow, kRangeHigh);
    std::string stored(kAirlineStoredLength, ' ');
    // The filler goes in first, over all six positions; the encoding then overwrites the three
    // that carry the code.
    for (char& c : stored) c = static_cast<char>(filler(engine));
    lf_encodeWithKey(plainAirline, kAirlineKey, stored);
    return stored;
}

}  // namespace catalogue
