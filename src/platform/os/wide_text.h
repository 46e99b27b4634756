#pragma once
// UTF-8 (the program's text everywhere) to and from UTF-16 (the text of the Windows "W" calls).
#ifdef _WIN32
#include <string>
#include <string_view>

namespace platform {

// Invalid sequences become U+FFFD, as the system's converter makes them.
std::wstring gf_toWide(std::string_view utf8);
std::string gf_fromWide(std::wstring_view utf16);

}  // namespace platform
#endif
