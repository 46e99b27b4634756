#pragma once
// The traffic-service session and readers as the run uses them.
// Stand-in until the feed subsystem lands: there is no service client, so the
// key is not read, a login fails and no reader runs.
namespace feed {

void gf_locateRtKey();
// Logs in with the key; throws on failure.
void gf_loginToRt();
// True when the weather client holds a session identifier.
bool gf_hasSession();
// True once the weather reader's first answer arrived.
bool gf_weatherAnswered();
void gf_startWeatherReader();
void gf_startTrafficReader();
// Raises the stop flags of both reader clients.
void gf_stopReaders();
// Logs out; never throws.
void gf_deauthenticate();
void gf_updateQueryBox();
void gf_updateReaderLamps();
// gf_resetTrafficFeed and RtClient::reset of the weather client.
void gf_resetTrafficFeed();

}  // namespace feed
