// The 16-byte key of table files: bytes 0-7 the first DES key, 8-15 the second.
#pragma once

#include <cstdint>

const std::uint8_t *tableFileKey();
