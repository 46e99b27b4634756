/*
 * Turns the text of an edit field into values for the field handlers. Text is read from the window
 * as UTF-8, checked and cut to length; the number readers then strip what std::from_chars does not
 * accept and map its errors to NumberRead. The remaining helpers convert paths, upper-case ASCII
 * and count characters, and no function here keeps state between calls.
 */
#include "ui/field_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/text_encoding.h"
#include "platform/gui/window.h"

namespace ui {

namespace {

constexpr std::size_t kMaxFieldUnits = 511;

bool lf_isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The text after the leading blanks and a '+' sign ("-" stays: the converters take it).
// Empty when the text has two signs.
std::string_view lf_numberStart(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && lf_isBlank(text[i])) ++i;
    // std::from_chars accepts neither leading blanks nor a '+', so both are removed first.
    text.remove_prefix(i);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-1" would lose its '+' and be read as -1.
        if (!text.empty() && text.front() == '-') return {};
    }
    return text;
}

}  // namespace

std::string gf_readFieldText(const core::WindowControl& field) {
    const std::string text = platform::gui::getWindowText(field.hwnd.load());
    // Converted before the length test, so short text is checked for valid UTF-8 too.
    std::u16string units = core::gf_utf8ToUtf16(text);  // throws for text that is not UTF-8
    if (units.size() <= kMaxFieldUnits) return text;
    // The cut is made in UTF-16 units; if unit 511 is the first half of a pair it goes as well,
    // leaving 510.
    units.resize(kMaxFieldUnits);
    // Never cut a surrogate pair in two.
    if (units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    return core::gf_utf16ToUtf8(units);
}

IntRead gf_readLeadingInt(std::string_view text) {
    const std::string_view start = lf_numberStart(text);
    IntRead read;
    // An empty start gives invalid_argument, so an empty field ends as NotANumber.
    const auto [end, error] = std::from_chars(start.data(), start.data() + start.size(), read.value);
    if (error == std::errc::invalid_argument) return {NumberRead::NotANumber, 0};
    if (error == std::errc::result_out_of_range) return {NumberRead::OutOfRange, 0};
    read.result = NumberRead::Number;
    return read;
}

FloatRead gf_readLeadingFloat(std::string_view text) {
    const std::string_view start = lf_numberStart(text);
    FloatRead read;
    const auto [end, error] = std::from_chars(start.data(), start.data() + start.size(), read.value);
    if (error == std::errc::invalid_argument) return {NumberRead::NotANumber, 0.0F};
    if (error == std::errc::result_out_of_range) return {NumberRead::OutOfRange, 0.0F};
    // from_chars reads "inf" and "nan" without an error, so they have to be caught here.
    if (!std::isfinite(read.value)) return {NumberRead::NotFinite, 0.0F};
    read.result = NumberRead::Number;
    return read;
}

std::string_view gf_numberReadText(NumberRead result) {
    switch (result) {
    case NumberRead::Number:
        return "a number";
    case NumberRead::NotANumber:
        return "not a number";
    case NumberRead::OutOfRange:
        return "number out of range";
    case NumberRead::NotFinite:
        return "not a finite number";
    }
    return "not a number";
}

std::filesystem::path gf_pathFromUtf8(std::string_view utf8) {
    // The char8_t string tells the path that the bytes are UTF-8; a plain char string would be
    // read in the platform's narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string gf_pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string gf_asciiUpper(std::string_view text) {
    std::string upper(text);
    // Bytes of multi-byte characters lie outside a to z, so UTF-8 text stays valid and keeps its
    // length.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::size_t gf_characterCount(std::string_view utf8) {
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped: "é" is C3 A9, of which only
    // C3 counts, giving 1.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace ui
