#include "YDKTableFileKey.h"

namespace {
// Assembled at run time from two halves so the key does not sit as one run in the binary.
constexpr std::uint8_t FirstHalf[8] = {0x5A, 0x1C, 0x93, 0x4E, 0xB7, 0x26, 0xD8, 0x61};
constexpr std::uint8_t SecondHalfMask[8] = {0xC3, 0x7E, 0x15, 0xA9, 0x42, 0xF0, 0x3D, 0x8B};
constexpr std::uint8_t SecondHalfMasked[8] = {0xB0, 0x2B, 0x86, 0x9F, 0x0E, 0x64, 0xE5, 0xCE};

struct Key
{
    std::uint8_t bytes[16];
    Key()
    {
        for (int i = 0; i < 8; ++i) {
            bytes[i] = FirstHalf[i];
            bytes[8 + i] = std::uint8_t(SecondHalfMasked[i] ^ SecondHalfMask[i]);
        }
    }
};
} // namespace

const std::uint8_t *tableFileKey()
{
    static const Key key;
    return key.bytes;
}
