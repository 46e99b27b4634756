#pragma once
// Reading what the user typed into an edit field: the text itself, and the leading number of
// it the way the standard string-to-number conversions read it (leading blanks and a sign
// taken, anything after the number ignored), without the locale.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/parameters.h"

namespace ui {

// The field's text, at most 511 UTF-16 units long. Throws win32::Utf8ConversionException for
// text that is not valid UTF-8.
std::string gf_readFieldText(const core::WindowControl& field);

enum class NumberRead {
    Number,      // value holds it
    NotANumber,  // no number at the start of the text
    OutOfRange,  // a number that the type cannot hold
    NotFinite,   // "nan", "inf": not a value any setting can take
};

struct IntRead {
    NumberRead result = NumberRead::NotANumber;
    std::int32_t value = 0;
};
struct FloatRead {
    NumberRead result = NumberRead::NotANumber;
    float value = 0.0F;
};

// "  42abc" gives 42; "+7" 7; "-3" -3; "abc", "", "+-1" no number; "99999999999" out of range.
IntRead gf_readLeadingInt(std::string_view text);
// "3.5h" gives 3.5; ".5" 0.5; "1e3" 1000; "nan", "inf" not finite; "1e99" out of range.
FloatRead gf_readLeadingFloat(std::string_view text);

// The words for a failed read, as the status line gives them.
std::string_view gf_numberReadText(NumberRead result);

// A path from text typed in UTF-8, and back.
std::filesystem::path gf_pathFromUtf8(std::string_view utf8);
std::string gf_pathToUtf8(const std::filesystem::path& path);

// Upper-cases the ASCII letters a to z only.
std::string gf_asciiUpper(std::string_view text);
// The number of characters (code points) of valid UTF-8 text.
std::size_t gf_characterCount(std::string_view utf8);

}  // namespace ui
