/*
 * Collects six-byte hardware addresses from small text files, one folder per interface.
 * readAdapterAddresses() prefers an installed reader and otherwise scans the system's folder
 * without holding the mutex. Results are gathered with their interface index and sorted, since a
 * directory listing has no fixed order.
 */
#include "AdapterAddresses.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

#include <dirent.h>

namespace platform {
namespace {
std::mutex readerMutex;
AdapterAddressReader testReader;

constexpr unsigned long loopbackFlag = 0x8; // IFF_LOOPBACK

// A file that cannot be read gives an empty string, which counts as 0 for the numbers and as no
// address.
std::string firstLine(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool parseAddress(const std::string &text, AdapterAddress &address)
{
    unsigned b[6];
    char tail = 0;
    // The final %c must find nothing: six bytes give 6 matches, while a longer address gives 7 and
    // is refused.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        address[i] = std::uint8_t(b[i]);
    return true;
}
} // namespace

bool readAdapterAddressesFrom(const std::string &netFolder, std::vector<AdapterAddress> &addresses)
{
    addresses.clear();
    DIR *dir = ::opendir(netFolder.c_str());
    if (!dir)
        return false;
    std::vector<std::pair<long, AdapterAddress>> found;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string folder = netFolder + '/' + name + '/';
        // Base 0 accepts the hexadecimal prefix: "0x9" has bit 0x8 set and is skipped, "0x1003" is
        // kept.
        const unsigned long flags = std::strtoul(firstLine(folder + "flags").c_str(), nullptr, 0);
        if (flags & loopbackFlag)
            continue;
        AdapterAddress address;
        if (!parseAddress(firstLine(folder + "address"), address))
            continue; // no address, or not a six-byte one
        if (std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; }))
            continue;
        const long index = std::strtol(firstLine(folder + "ifindex").c_str(), nullptr, 10);
        found.emplace_back(index, address);
    }
    ::closedir(dir);
    // Entries with equal indexes, such as 0 for an unreadable "ifindex", keep the order in which
    // they were found.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : found)
        addresses.push_back(entry.second);
    return true;
}

bool readAdapterAddresses(std::vector<AdapterAddress> &addresses)
{
    {
        // Held during the reader's call too, so the reader must not call readAdapterAddresses() or
        // setAdapterAddressReader() itself: the mutex is not recursive.
        std::lock_guard<std::mutex> lock(readerMutex);
        if (testReader) {
            addresses.clear();
            return testReader(addresses);
        }
    }
    return readAdapterAddressesFrom("/sys/class/net", addresses);
}

void setAdapterAddressReader(AdapterAddressReader reader)
{
    std::lock_guard<std::mutex> lock(readerMutex);
    testReader = std::move(reader);
}

} // namespace platform
