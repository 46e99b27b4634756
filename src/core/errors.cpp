/*
 * Each constructor formats its text before handing it to std::runtime_error, so what() has nothing
 * left to build.
 */
#include "core/errors.h"

#include <fmt/format.h>

namespace nwk {

namespace {
constexpr int kMessageOnlyCode = 99;
}

// Code 7 with "No file" gives "7: No file"; code 99 gives just "No file".
UserErrorException::UserErrorException(int code, const std::string& message)
    : std::runtime_error(code == kMessageOnlyCode ? message : fmt::format("{}: {}", code, message)) {}

SysErrorException::SysErrorException(int code, const std::string& text)
    : std::runtime_error(fmt::format("sys error {}: {}", code, text)) {}

}  // namespace nwk

namespace win32 {

// Here the message stays as given and the numbers are kept as fields.
Utf8ConversionException::Utf8ConversionException(const std::string& message, std::uint32_t errorCode,
                                                 std::uint32_t direction)
    : std::runtime_error(message), errorCode_(errorCode), direction_(direction) {}

Utf8ConversionException::~Utf8ConversionException() = default;

}  // namespace win32
