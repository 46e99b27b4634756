#pragma once
#include <string>

namespace catalogue {

// Today's daily data-check marker: the plain date stamp (core/time_text.h, "DEC122026")
// scrambled with the registration-code routine. Compared as an opaque text.
std::string gf_encodedDateStamp();

}  // namespace catalogue
