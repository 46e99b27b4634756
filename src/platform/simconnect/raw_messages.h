#pragma once
// The simulator library's raw messages (simconnect_abi.h) turned into the layer's own message
// structures (simconnect.h), which the program's dispatch procedure reads. A raw message is
// taken as `cbData` bytes (what the library says it handed over) and read no further than
// both cbData and its own dwSize allow:
//
//   bytes:  dwSize dwVersion dwID | the kind's fixed members | data of a data answer ...
//           ^-------------- min(cbData, dwSize) bytes are read ----------------------^
//
// A message too short for its kind's documented structure yields nothing (it is dropped);
// a kind the program does not read comes through as a bare SIMCONNECT_RECV with its dwID.
#include <cstddef>
#include <memory>
#include <span>

#include "platform/simconnect/simconnect.h"

namespace platform {

// The layer's message for the raw bytes, with dwSize set to the size of the layer's structure
// (plus the data of a data answer); nullptr when the bytes are too short for their kind.
std::shared_ptr<SIMCONNECT_RECV> gf_translateRawMessage(std::span<const std::byte> raw);

}  // namespace platform
