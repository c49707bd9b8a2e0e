/*
 * Decides whether a text can serve as a single file name, given in UTF-8, UTF-16 or wide
 * characters. The overloads supply small decoders that yield one code point per call, and
 * checkCodePoints applies the same rules to whatever they yield, so the encoding does not change
 * the verdict. Malformed input is refused, not repaired.
 */
#include "PlainName.h"

namespace names {

namespace {

// C0 controls, DEL and the C1 controls: none of them belongs in a file name.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool isForbidden(char32_t c)
{
    return isControl(c) || c == U'/' || c == U'\\';
}

// Checks the code points one by one; `count` is the number of characters seen.
template<typename Next> bool checkCodePoints(Next next)
{
    // next returns 1 with c set, 0 at the end and -1 on malformed input. Code points are counted,
    // so a character of four UTF-8 bytes counts once.
    int count = 0;
    int dots = 0;
    char32_t c = 0;
    int state;
    while ((state = next(c)) > 0) {
        // The decoders let some invalid values through, such as a surrogate spelled in UTF-8 or a
        // wide unit above 0x10ffff, so they are caught here.
        if (isForbidden(c) || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        if (++count > maxPlainNameLength)
            return false;
        if (c == U'.')
            ++dots;
    }
    // An empty name fails here, while "..." gets past the test below because it has three dots.
    if (state < 0 || count == 0)
        return false;
    // "." and ".." are the only names made of dots alone that name another folder.
    return !(dots == count && count <= 2);
}

} // namespace

bool isPlainName(std::string_view utf8)
{
    size_t i = 0;
    return checkCodePoints([&](char32_t &c) -> int {
        if (i >= utf8.size())
            return 0;
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int extra;
        char32_t min;
        if (lead < 0x80) {
            c = lead;
            ++i;
            return 1;
        } else if ((lead & 0xe0) == 0xc0) {
            c = lead & 0x1f;
            extra = 1;
            min = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            c = lead & 0x0f;
            extra = 2;
            min = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            c = lead & 0x07;
            extra = 3;
            min = 0x10000;
        } else {
            return -1;
        }
        // The lead byte is still part of the remainder, so a three-byte form needs more than 2
        // bytes left.
        if (utf8.size() - i <= static_cast<size_t>(extra))
            return -1;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xc0) != 0x80)
                return -1;
            c = (c << 6) | (b & 0x3f);
        }
        i += extra + 1;
        // The bytes C0 AF, for example, decode to 0x2F, which is below their minimum of 0x80.
        return c < min ? -1 : 1; // overlong forms hide "/" and NUL
    });
}

bool isPlainName(std::u16string_view utf16)
{
    size_t i = 0;
    return checkCodePoints([&](char32_t &c) -> int {
        if (i >= utf16.size())
            return 0;
        const char16_t unit = utf16[i++];
        if (unit >= 0xd800 && unit <= 0xdbff) {
            if (i >= utf16.size() || utf16[i] < 0xdc00 || utf16[i] > 0xdfff)
                return -1;
            // For the pair D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(utf16[i++]) - 0xdc00);
            return 1;
        }
        if (unit >= 0xdc00 && unit <= 0xdfff)
            return -1;
        c = unit;
        return 1;
    });
}

bool isPlainName(std::wstring_view wide)
{
    // A two-byte wchar_t is read as UTF-16, where pairs can occur; otherwise each unit is taken as
    // a whole code point.
    if constexpr (sizeof(wchar_t) == 2) {
        return isPlainName(std::u16string_view(reinterpret_cast<const char16_t *>(wide.data()), wide.size()));
    } else {
        size_t i = 0;
        return checkCodePoints([&](char32_t &c) -> int {
            if (i >= wide.size())
                return 0;
            c = static_cast<char32_t>(wide[i++]);
            return 1;
        });
    }
}

} // namespace names
