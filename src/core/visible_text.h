#pragma once
// Outside text quoted in a log line as a reader can check it: a no-break space, a zero-width
// space or a control character looks like a blank or like nothing, and "\u00A01.2.3" quoted
// as it is reads " 1.2.3", which hides why the text was refused.
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// The text with every character that shows as nothing or as a plain blank written as \uXXXX
// (U+00A0 as \u00A0, U+FEFF as \uFEFF, a tab as \u0009; above U+FFFF with as many digits as it
// takes) and every byte that is no part of UTF-8 as \xNN; the space itself and every other
// character stay as they are. At most maxCharacters characters of the text are shown, "..."
// after them when it is longer.
std::string gf_visibleText(std::string_view utf8, std::size_t maxCharacters = 80);

}  // namespace core
