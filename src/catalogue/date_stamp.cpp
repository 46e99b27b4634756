/*
 * Passes today's plain date stamp through the registration-code scrambling.
 */
#include "catalogue/date_stamp.h"

#include "catalogue/regcode_scrambling.h"
#include "core/time_text.h"

namespace catalogue {

std::string gf_encodedDateStamp() { return gf_encryptRegcode(core::gf_plainDateStamp()); }

}  // namespace catalogue
