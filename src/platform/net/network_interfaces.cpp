/*
 * Folds the linked list from getifaddrs into one record per interface name, kept in the order the
 * names first appear; the list stays owned by a unique_ptr, so it is freed even when growing the
 * vector throws.
 */
#include "platform/net/network_interfaces.h"

#ifndef _WIN32

#include <algorithm>
#include <memory>

#include <ifaddrs.h>
#include <net/if.h>

namespace platform {

namespace {

struct InterfaceListFree {
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

}  // namespace

std::vector<NetworkInterface> gf_networkInterfaces() {
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) return {};
    const std::unique_ptr<ifaddrs, InterfaceListFree> list(raw);
    // getifaddrs gives one entry per address (and one of the link itself): one per name here.
    std::vector<NetworkInterface> interfaces;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        // A missing name becomes the empty string, so all nameless entries share one record.
        const std::string name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        const bool listed = std::any_of(interfaces.begin(), interfaces.end(),
                                        [&](const NetworkInterface& known) { return known.name == name; });
        if (listed) continue;
        // The flags come from the first entry of a name: if eth0 appears three times, the second
        // and third are skipped above.
        interfaces.push_back({name, (entry->ifa_flags & IFF_LOOPBACK) != 0, (entry->ifa_flags & IFF_UP) != 0});
    }
    return interfaces;
}

}  // namespace platform

#endif
