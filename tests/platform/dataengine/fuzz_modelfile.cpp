// Any bytes given to the engine's file reader are refused or read whole, never crash it; what
// it reads writes back to a file that reads the same.
#include "ModelFile.h"

#include <QtEndian>

#include <cstdlib>
#include <zlib.h>

static void roundTrip(const QByteArray &bytes)
{
    dataengine::ModelData model;
    if (!dataengine::decodeModel(bytes, model))
        return;
    dataengine::ModelData again;
    if (!dataengine::decodeModel(dataengine::encodeModel(model), again) || !(again == model))
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    roundTrip(bytes);

    // The same bytes as the payload of an intact header, so the parser past the checksum
    // sees them too.
    QByteArray framed("VKPMODEL", 8);
    char word[4];
    qToLittleEndian<quint32>(1, word);
    framed.append(word, 4);
    qToLittleEndian<quint32>(quint32(size), word);
    framed.append(word, 4);
    qToLittleEndian<quint32>(quint32(crc32(crc32(0L, Z_NULL, 0), data, uInt(size))), word);
    framed.append(word, 4);
    framed += bytes;
    roundTrip(framed);
    return 0;
}
