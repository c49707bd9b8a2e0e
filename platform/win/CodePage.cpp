/*
 * Converts text through iconv, treating wide text as raw little-endian bytes. The public functions
 * choose the encoding and the replacement; fromWide() and toWide() cut the input at its first NUL
 * and pass it to a Converter made for that call. If the converter cannot be opened or fails in an
 * unexpected way, the result is empty.
 */
#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace platform {
namespace {
// wchar_t holds one code point per unit on this platform.
const char *wideCode()
{
    // The byte order is spelled out because plain "UTF-32" or "UTF-16" may bring a byte order mark
    // into the result.
    return sizeof(wchar_t) == 4 ? "UTF-32LE" : "UTF-16LE";
}

class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_handle(::iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (ok())
            ::iconv_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // iconv_open() reports failure as -1, not as null.
    bool ok() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; an input unit the target lacks (or that is no valid input)
    // is skipped by `skip` bytes and replaced by `replacement`.
    bool run(const char *in, std::size_t inLength, std::size_t skip, const std::string &replacement, std::string *out)
    {
        char buffer[1024];
        char *input = const_cast<char *>(in);
        std::size_t left = inLength;
        while (left > 0) {
            char *output = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t result = ::iconv(m_handle, &input, &left, &output, &room);
            out->append(buffer, std::size_t(output - buffer));
            if (result != std::size_t(-1))
                continue;
            // The buffer is full, but its content is already appended, so the next round goes on
            // with an empty one: 1500 bytes of output take rounds of 1024 and 476.
            if (errno == E2BIG)
                continue;
            // EINVAL means a character cut off at the end of the input, such as a lone GBK lead
            // byte; it is replaced like an invalid one.
            if (errno == EILSEQ || errno == EINVAL) {
                // Never steps past the end, even when fewer than `skip` bytes remain.
                const std::size_t step = std::min(skip, left);
                input += step;
                left -= step;
                out->append(replacement);
                ::iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            return false;
        }
        // The call with null input writes out whatever iconv still holds back.
        char *output = buffer;
        std::size_t room = sizeof buffer;
        ::iconv(m_handle, nullptr, nullptr, &output, &room);
        out->append(buffer, std::size_t(output - buffer));
        return true;
    }

private:
    iconv_t m_handle;
};

std::string fromWide(const std::wstring &text, const char *target, const std::string &replacement)
{
    const std::size_t end = text.find(L'\0');
    const std::size_t length = end == std::wstring::npos ? text.size() : end;
    std::string result;
    Converter converter(target, wideCode());
    if (!converter.ok()
        || !converter.run(reinterpret_cast<const char *>(text.data()), length * sizeof(wchar_t), sizeof(wchar_t),
            replacement, &result))
        return std::string();
    return result;
}

std::wstring toWide(const std::string &bytes, const char *source)
{
    const std::size_t end = bytes.find('\0');
    const std::size_t length = end == std::string::npos ? bytes.size() : end;
    std::string units;
    static const wchar_t replacementCharacter = 0xFFFD;
    // run() appends the replacement unconverted, so it must already be in the target encoding:
    // here the bytes of one wchar_t.
    const std::string replacement(reinterpret_cast<const char *>(&replacementCharacter), sizeof(wchar_t));
    Converter converter(wideCode(), source);
    // Skipping single bytes keeps what follows a bad one: 0x81 0x20 in GBK becomes U+FFFD and a
    // space.
    if (!converter.ok() || !converter.run(bytes.data(), length, 1, replacement, &units))
        return std::wstring();
    std::wstring result(units.size() / sizeof(wchar_t), L'\0');
    std::memcpy(&result[0], units.data(), result.size() * sizeof(wchar_t));
    return result;
}
} // namespace

std::string wideToGbk(const std::wstring &text)
{
    return fromWide(text, "GBK", "?");
}

std::wstring gbkToWide(const std::string &bytes)
{
    return toWide(bytes, "GBK");
}

std::string wideToUtf8(const std::wstring &text)
{
    // The replacement is U+FFFD written in UTF-8.
    return fromWide(text, "UTF-8", "\xEF\xBF\xBD");
}

std::wstring utf8ToWide(const std::string &bytes)
{
    return toWide(bytes, "UTF-8");
}

} // namespace platform
