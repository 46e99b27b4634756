// The UTF-8 and UTF-16 converters: malformed input must raise their conversion error, never
// read past the input; what converts one way converts back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/text_encoding.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzsupport::asText(data, size);
    try {
        const std::u16string utf16 = core::gf_utf8ToUtf16(bytes);
        if (core::gf_utf16ToUtf8(utf16) != bytes) std::abort();
    } catch (const win32::Utf8ConversionException&) {
    }
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    try {
        const std::string utf8 = core::gf_utf16ToUtf8(units);
        if (core::gf_utf8ToUtf16(utf8) != units) std::abort();
    } catch (const win32::Utf8ConversionException&) {
    }
    return 0;
}
