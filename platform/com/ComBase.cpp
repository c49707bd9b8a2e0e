/*
 * Parses GUID text and defines the two base interface ids. guidFromString walks one pointer over
 * the text: readHex reads each hex group through hexValue and moves the pointer past it, with the
 * dashes and braces checked in between. The output fields are written once the whole text has
 * matched, so a failed parse leaves them as they were.
 */
#include "ComBase.h"

#include <cctype>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Leaves p and value alone on failure. The terminating zero is not a hex digit, so a short text
// ends the loop there.
bool readHex(const char *&p, int digits, std::uint64_t *value)
{
    std::uint64_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0)
            return false;
        v = (v << 4) | static_cast<std::uint64_t>(h);
    }
    p += digits;
    *value = v;
    return true;
}
} // namespace

bool guidFromString(const char *text, GUID *out)
{
    if (!text || !out)
        return false;
    const char *p = text;
    const bool braced = *p == '{';
    if (braced)
        ++p;
    std::uint64_t a, b, c, d, e;
    if (!readHex(p, 8, &a) || *p++ != '-' || !readHex(p, 4, &b) || *p++ != '-' || !readHex(p, 4, &c) || *p++ != '-'
        || !readHex(p, 4, &d) || *p++ != '-' || !readHex(p, 12, &e))
        return false;
    if (braced && *p++ != '}')
        return false;
    if (*p != '\0')
        return false;
    out->Data1 = static_cast<std::uint32_t>(a);
    out->Data2 = static_cast<std::uint16_t>(b);
    out->Data3 = static_cast<std::uint16_t>(c);
    // The last two groups are stored byte by byte, high byte first: C000 becomes C0, 00.
    out->Data4[0] = static_cast<std::uint8_t>(d >> 8);
    out->Data4[1] = static_cast<std::uint8_t>(d);
    for (int i = 0; i < 6; ++i)
        out->Data4[2 + i] = static_cast<std::uint8_t>(e >> (8 * (5 - i)));
    return true;
}
