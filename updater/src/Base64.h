// Base64 with the standard alphabet and "=" as the fill character, as the proxy credentials
// use it: the HTTP proxy's Basic authorization and the stored proxy password.
#pragma once

#include <string>

std::string base64Encode(const std::string &bytes);
// Characters outside the alphabet are skipped; decoding ends at the first "=".
std::string base64Decode(const std::string &text);
