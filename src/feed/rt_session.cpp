#include "feed/rt_session.h"

#include "core/errors.h"

namespace feed {

void gf_locateRtKey() {}
void gf_loginToRt() { throw nwk::SysErrorException(1, "no traffic service client in this build"); }
bool gf_hasSession() { return false; }
bool gf_weatherAnswered() { return false; }
void gf_startWeatherReader() {}
void gf_startTrafficReader() {}
void gf_stopReaders() {}
void gf_deauthenticate() {}
void gf_updateQueryBox() {}
void gf_updateReaderLamps() {}
void gf_resetTrafficFeed() {}

}  // namespace feed
