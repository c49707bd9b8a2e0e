// The hardware addresses of the machine's network adapters, without Qt (the operation recorder
// puts them into every record). Loopback adapters and all-zero addresses are left out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

using AdapterAddress = std::array<std::uint8_t, 6>;

// Fills addresses in interface-index order; false when the adapters cannot be enumerated.
bool readAdapterAddresses(std::vector<AdapterAddress> &addresses);
// The same from a folder laid out like /sys/class/net (one subfolder per interface with the
// files "ifindex", "flags" and "address"), which readAdapterAddresses() reads.
bool readAdapterAddressesFrom(const std::string &netFolder, std::vector<AdapterAddress> &addresses);

// Test seam: while set, readAdapterAddresses() asks this instead of the system. An empty
// function restores the system's enumeration.
using AdapterAddressReader = std::function<bool(std::vector<AdapterAddress> &)>;
void setAdapterAddressReader(AdapterAddressReader reader);

} // namespace platform
