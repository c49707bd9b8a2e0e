// Feeds arbitrary bytes to the table-file decoder: it must neither crash, read outside its
// buffers nor hang, whatever the file holds. A successful decode must also re-encode to a file
// that decodes to the same parts. Odd first bytes take the rest as the deciphered image and
// encipher and compress it first, so the header checks and the part extraction see it: random
// bytes almost never get past the cipher.
#include "YDKTableFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (size > 0 && (data[0] & 1))
        bytes = encipherAndCompress(bytes.constData() + 1, bytes.size() - 1);
    QByteArray part1, part2;
    if (!decodeTableFileBytes(bytes, part1, part2))
        return 0;
    QByteArray image(20, '\0');
    image += part1 + part2;
    const quint32 words[5] = {1, 20, quint32(part1.size()), quint32(20 + part1.size()), quint32(part2.size())};
    for (int i = 0; i < 5; ++i)
        std::memcpy(image.data() + 4 * i, &words[i], 4);
    const QByteArray again = encipherAndCompress(image.constData(), image.size());
    QByteArray r1, r2;
    if (!decodeTableFileBytes(again, r1, r2) || r1 != part1 || r2 != part2)
        std::abort();
    return 0;
}
