#pragma once
// Small text rules of the aircraft.cfg readers: trimming, the quote rule, comma lists and
// the full-line key matcher. All pure functions of their arguments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue::detail {

// Blanks, tabs, line feeds and carriage returns removed at both ends.
std::string trimmed(std::string_view text);

// The text between the first two double quotes; empty when the first quote is not closed
// or the two enclose nothing; the whole text when it holds no double quote.
std::string unquoted(std::string_view text);

// Pieces between commas, each trimmed; empty pieces stay, a trailing comma adds none.
std::vector<std::string> splitCommaList(std::string_view text);

// When the text holds a blank, tab, CR or LF: its comma pieces joined by "," without blanks.
void normalizeCommaList(std::string& text);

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

}  // namespace catalogue::detail
