#pragma once
// Registration codes of liveries that depict one particular airframe, from three sources in
// this order, a later one overriding an earlier one: the atc_id of the installed liveries,
// input/regcodesAIG/AIG-regcodes.xml and the user's input/my_regcodes/*.txt files:
//   <AIG-regcodes><livery title="FSLTL A320 Lufthansa D-AIZA" reg="D-AIZA" special="true"/></AIG-regcodes>
//   FSLTL B738 KLM;PH-BXA, PH-BXB            (title ; regcodes [; #])
// Also the reserved (special) titles and the don't-use titles, and gf_processScannedLiveries,
// which builds every table the matching reads.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/text_maps.h"

namespace catalogue {

extern TextMap<TitleView> g_regcodeTitles;  // regcode -> title
// Reserved titles: picked only for their own regcodes. One entry per special regcode given
// (the count logged as special liveries); the matcher asks gf_isSpecialTitle.
extern std::vector<TitleView> g_specialTitles;
extern std::vector<std::string> g_regcodeMessages;  // lines of OfflineRegcodes.txt

struct RegcodeFileCounts {
    std::uint32_t added = 0;
    std::uint32_t replaced = 0;
    std::uint32_t special = 0;
};

inline constexpr std::string_view kInlineRegcodesFileName = "InlineRegcodes.txt";
inline constexpr std::string_view kOfflineRegcodesFileName = "OfflineRegcodes.txt";

// Whether the title is reserved: it still holds a regcode that was given to it as special (a
// regcode a later source moved to another title no longer reserves it).
bool gf_isSpecialTitle(TitleView title);

// Builds every catalogue table from g_liveries. Empties all of them first, so that a
// restart within the process starts from scratch.
void gf_processScannedLiveries();

void lf_checkInlineRegcodeClashes();
void gf_processOfflineRegcodes();
void lf_clearRegcodeTables();

// Fill g_dontUseTitles before a scan.
void lf_readDontUseTitlesAig();
void lf_readDontUseTitlesTxt();

}  // namespace catalogue
