// Whatever the bytes, a name the rule accepts can never leave the folder it is joined to.
#include "PlainName.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (!names::isPlainName(text))
        return 0;
    if (text.empty() || text == "." || text == ".." || size > 4 * names::maxPlainNameLength)
        abort();
    for (char c : text) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            abort();
    }
    return 0;
}
