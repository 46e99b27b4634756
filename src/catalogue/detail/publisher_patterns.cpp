// Which publisher patterns the regular expression library may be given. Its matcher backtracks
// and recurses: a back-reference with a huge number, a very long pattern, a repetition of a
// repetition ("(a+)+", ".*+" once wrapped in ".*") or many repetitions make it overflow the
// stack or run for hours over one path.
#include <vector>

#include <fmt/format.h>

#include "catalogue/detail/publisher_patterns.h"

namespace catalogue::detail {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a "{n}", "{n,}" or "{n,m}" repetition at `i`, 0 when there is none.
std::size_t braceRepetitionLength(std::string_view pattern, std::size_t i, bool& unbounded) {
    std::size_t j = i + 1;
    const std::size_t digitsStart = j;
    while (j < pattern.size() && isDigit(pattern[j])) ++j;
    if (j == digitsStart) return 0;
    unbounded = false;
    if (j < pattern.size() && pattern[j] == ',') {
        ++j;
        const std::size_t maxStart = j;
        while (j < pattern.size() && isDigit(pattern[j])) ++j;
        unbounded = j == maxStart;
    }
    return j < pattern.size() && pattern[j] == '}' ? j - i + 1 : 0;
}

// The index after a "[...]" class beginning at `i` (a leading ']' or '^]' belongs to the class).
std::size_t afterClass(std::string_view pattern, std::size_t i) {
    std::size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '^') ++j;
    if (j < pattern.size() && pattern[j] == ']') ++j;
    while (j < pattern.size() && pattern[j] != ']') j += pattern[j] == '\\' ? 2 : 1;
    return j + 1;
}

}  // namespace

std::optional<std::string> lf_publisherPatternFault(std::string_view pattern) {
    if (pattern.size() > kMaxPublisherPatternLength)
        return fmt::format("longer than {} characters", kMaxPublisherPatternLength);
    std::vector<bool> groupRepeats{false};  // per open group: something inside it repeats
    bool atStart = true;                    // nothing to repeat here: the start, after '(' or '|'
    bool afterRepetition = false;
    bool afterRepeatingGroup = false;
    int unboundedRepetitions = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        bool unbounded = c == '*' || c == '+';
        std::size_t length = c == '*' || c == '+' || c == '?' ? 1 : 0;
        if (c == '{') length = braceRepetitionLength(pattern, i, unbounded);
        if (length > 0) {
            if (c == '?' && afterRepetition) {  // "*?": the lazy form of the repetition before
                afterRepetition = false;
                ++i;
                continue;
            }
            if (atStart || afterRepetition || afterRepeatingGroup) return std::string("repetition of a repetition");
            if (unbounded && ++unboundedRepetitions > kMaxPublisherPatternRepetitions)
                return fmt::format("more than {} open repetitions", kMaxPublisherPatternRepetitions);
            groupRepeats.back() = true;
            afterRepetition = true;
            afterRepeatingGroup = false;
            i += length;
            continue;
        }
        afterRepetition = false;
        afterRepeatingGroup = false;
        atStart = false;
        if (c == '\\') {
            const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
            if ((next >= '1' && next <= '9') || next == 'k') return std::string("back-reference");
            i += 2;
        } else if (c == '[') {
            i = afterClass(pattern, i);
        } else if (c == '(') {
            groupRepeats.push_back(false);
            atStart = true;
            ++i;
            if (i + 1 < pattern.size() && pattern[i] == '?') i += 2;  // "(?:", "(?=", "(?!"
        } else if (c == ')' && groupRepeats.size() > 1) {
            afterRepeatingGroup = groupRepeats.back();
            groupRepeats.pop_back();
            if (afterRepeatingGroup) groupRepeats.back() = true;
            ++i;
        } else {
            atStart = c == '|';
            ++i;
        }
    }
    return std::nullopt;
}

}  // namespace catalogue::detail
