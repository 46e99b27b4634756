/*
 * Asks Windows for its adapter list in a byte buffer that grows on demand, then turns each adapter
 * into one record with a UTF-8 name.
 */
#ifdef _WIN32
#include <winsock2.h>
#include <iphlpapi.h>

#include <vector>

#include "platform/net/network_interfaces.h"
#include "platform/os/wide_text.h"

namespace platform {

std::vector<NetworkInterface> gf_networkInterfaces() {
    // The size the list needs is known only by asking: it may grow between two calls.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // The call writes the needed size back into size, so a list of 20000 bytes fails at 16384 and
    // fits on the next round. After three overflows the result is an empty list.
    for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        status = ::GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_INCLUDE_ALL_INTERFACES, nullptr,
                                        reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (status != NO_ERROR) return {};
    std::vector<NetworkInterface> interfaces;
    // The Next pointers lead into buffer, which must stay unchanged during the walk.
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        const std::wstring_view name = adapter->FriendlyName != nullptr ? adapter->FriendlyName : L"";
        interfaces.push_back({gf_fromWide(name), adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK,
                              adapter->OperStatus == IfOperStatusUp});
    }
    return interfaces;
}

}  // namespace platform

#endif
