/*
 * Builds, measures and frees length-prefixed strings, one malloc block each. Callers hold a
 * pointer to the characters, so freeing and measuring step back four bytes to the start of the
 * block.
 */
#include "OleString.h"

#include <cstdlib>
#include <cstring>

// Layout: [uint32 byte length][characters][zero char16]. The pointer handed out points at
// the characters, so the length sits just before it.
BSTR SysAllocStringLen(const OLECHAR *text, std::uint32_t length)
{
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    auto *block = static_cast<unsigned char *>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    // The prefix counts bytes without the terminating zero: three characters store 6, which
    // SysStringLen divides back to 3.
    const std::uint32_t byteLength = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &byteLength, sizeof byteLength);
    auto *chars = reinterpret_cast<OLECHAR *>(block + sizeof(std::uint32_t));
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR *text)
{
    if (!text)
        return nullptr;
    // The copy ends at the first zero; text with zeros inside needs SysAllocStringLen.
    std::uint32_t n = 0;
    while (text[n])
        ++n;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char *>(text) - sizeof(std::uint32_t));
}

std::uint32_t SysStringLen(const BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t byteLength;
    std::memcpy(&byteLength, reinterpret_cast<const unsigned char *>(text) - sizeof(std::uint32_t), sizeof byteLength);
    return byteLength / sizeof(OLECHAR);
}
