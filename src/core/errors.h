#pragma once
// The program's exception types. The numeric code lives only in the message:
// catchers use what() as a whole.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace nwk {

// A problem the user can mend; shown on the window's error line.
// what() is "{code}: {message}", or the message alone for code 99.
class UserErrorException : public std::runtime_error {
public:
    UserErrorException(int code, const std::string& message);
};

// A failure of a resource or of a service answer. what() is "sys error {code}: {text}".
class SysErrorException : public std::runtime_error {
public:
    SysErrorException(int code, const std::string& text);
};

}  // namespace nwk

namespace win32 {

// Text that cannot be converted between UTF-8 and UTF-16.
class Utf8ConversionException : public std::runtime_error {
public:
    enum Direction : std::uint32_t { Utf8ToUtf16 = 0, Utf16ToUtf8 = 1 };

    Utf8ConversionException(const std::string& message, std::uint32_t errorCode, std::uint32_t direction);
    ~Utf8ConversionException() override;

    std::uint32_t errorCode() const noexcept { return errorCode_; }
    std::uint32_t direction() const noexcept { return direction_; }

private:
    std::uint32_t errorCode_;
    std::uint32_t direction_;
};

}  // namespace win32
