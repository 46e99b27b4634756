#pragma once
// The network interfaces the process sees, as the system lists them (getifaddrs on Linux,
// GetAdaptersAddresses on Windows): asking sends nothing. The test run's network namespace is
// checked against this list (only the loopback in it).
#include <string>
#include <vector>

namespace platform {

struct NetworkInterface {
    std::string name;
    bool loopback = false;
    bool up = false;
};

// One entry per interface, whatever its addresses; empty when the system cannot list them.
std::vector<NetworkInterface> gf_networkInterfaces();

}  // namespace platform
