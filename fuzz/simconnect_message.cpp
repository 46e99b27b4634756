// The simulator library's raw messages turned into the layer's: whatever bytes the library
// hands over, no read past them (cbData), no read past the message's own dwSize, and a data
// answer carries exactly the bytes after its fixed members.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/simconnect/raw_messages.h"
#include "platform/simconnect/simconnect_abi.h"
#include "platform/simconnect/simconnect_library.h"

namespace {

void lf_check(SIMCONNECT_RECV* message, DWORD size, void*) {
    if (message == nullptr || size != message->dwSize || size < sizeof(SIMCONNECT_RECV)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(reinterpret_cast<const std::byte*>(data), size);
    const auto message = platform::gf_translateRawMessage(bytes);
    if (message) {
        DWORD claimed = 0;
        std::memcpy(&claimed, data, sizeof claimed);
        const std::size_t readable = std::min<std::size_t>(size, claimed);
        if (message->dwID == SIMCONNECT_RECV_ID_SIMOBJECT_DATA || message->dwID == SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE) {
            const auto& answer = *static_cast<const SIMCONNECT_RECV_SIMOBJECT_DATA*>(message.get());
            if (answer.bytes().size() != readable - platform::abi::kSimObjectDataOffset) std::abort();
            if (!answer.bytes().empty() &&
                std::memcmp(answer.bytes().data(), data + platform::abi::kSimObjectDataOffset, answer.bytes().size()) != 0)
                std::abort();
        }
        if (message->dwID == SIMCONNECT_RECV_ID_OPEN &&
            std::memchr(static_cast<const SIMCONNECT_RECV_OPEN*>(message.get())->szApplicationName, '\0', 256) == nullptr)
            std::abort();
    }
    // The same bytes through the relay the library calls.
    platform::DispatchRelay relay{lf_check, nullptr, nullptr};
    std::vector<std::byte> copy(bytes.begin(), bytes.end());
    platform::gf_relayRawMessage(reinterpret_cast<platform::abi::SIMCONNECT_RECV*>(copy.data()),
                                 static_cast<DWORD>(copy.size()), &relay);
    return 0;
}
