#pragma once
// Small text rules of the aircraft.cfg readers: the full-line key matcher, the title quote
// rule and ASCII upper case. All pure functions of their arguments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue::detail {

void toUpperAscii(std::string& text);
std::string upperAscii(std::string_view text);

// The raw value of a line "  key = value  " (the whole line must have that form, the key in
// any letter case): from the first non-blank after '=' to the last non-blank of the line.
// Empty optional when the line is no such line or the value is blank. Same acceptance as the
// pattern "\s*(key)\s*=\s*(.*\S)\s*", without a regular expression (a line may be very long).
std::optional<std::string_view> keyLineValue(std::string_view line, std::string_view key);

// The title/texture rule: the text between the first two quotes when there are two with at
// least one character between; empty optional when a quote is not closed or they enclose
// nothing; the raw value when it holds no quote.
std::optional<std::string> quotedOrRawValue(std::string_view rawValue);

bool isRegexBlank(char c);

// A character of a regular expression's \w: ASCII letter, digit or '_'.
bool isWordChar(char c);

}  // namespace catalogue::detail
