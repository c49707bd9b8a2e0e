// Whether the update service answers: one GET of its base address, past every cache, status
// only. The system's proxy settings are libcurl's (the proxy variables of the environment).
#pragma once

#include <functional>
#include <string>

namespace hopvane {

// True for status 200; every failure leaves an error entry in the log.
bool checkNetworkState(const std::wstring &serverUrl);

// Test seam: while set, the handler is asked first whether the machine is offline, as the
// system's connection state would say. Null restores "online".
void setConnectionStateHook(std::function<bool()> isOffline);

} // namespace hopvane
