#pragma once
// Trimming, splitting, unquoting and comparing of short texts from data files and settings.
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The text without leading and trailing blanks, tabs, line feeds and carriage returns.
std::string gf_trim(std::string_view text);

// "A, B,,C," -> {"A", "B", "", "C"}: trimmed parts between commas; empty parts stay,
// a trailing comma adds none.
std::vector<std::string> gf_splitCommaList(std::string_view text);
std::vector<std::string> gf_splitSemicolonList(std::string_view text);

// When the text holds any trim character, rewrites it as its comma-list parts joined by ",".
void gf_normalizeCommaList(std::string& text);

// "EDDF:V155" -> "EDDF", out = "V155". With a second ":" the part before the first one
// is returned and out is left as it was; without ":" the whole text, out emptied.
std::string gf_splitColonPair(const std::string& text, std::string& out);

// The text between the first two double quotes ("" when there is nothing between them
// or no closing quote); the whole text when it has no quote.
std::string gf_unquote(std::string_view text);

// Whether a equals b in ASCII capitals (a is compared as it is).
bool gf_equalsUpperCase(const std::string& a, std::string b);

// Whether b is a followed by one "*" (a stand name marked as changed).
bool gf_equalsWithStar(std::string_view a, std::string_view b);

// A banner "**** text ****" as wide as the text plus width1 + width2 (rounded up to even);
// just the text when it is too long for any star; w stars for an empty text.
std::string gf_bannerLine(int width1, int width2, bool leadingBreak, bool trailingBreak, std::string_view text);

}  // namespace core
