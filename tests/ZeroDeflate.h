// Compression bombs for tests, made in a moment: raw deflate data of many MiB of zeros, one MiB
// deflated up to a full flush (byte-aligned, needing nothing before it) repeated, then the final
// block. About 1 KiB per MiB. Callers wrap it (zlib header and Adler-32, or a zip entry and CRC).
#pragma once

#include <QByteArray>

#include <zlib.h>

namespace zerodeflate {

constexpr int Mebibyte = 1 << 20;

// One MiB of zeros, deflated raw up to a full flush: repeating it gives more of them.
inline QByteArray flushedMebibyte()
{
    const QByteArray mebibyte(Mebibyte, '\0');
    z_stream zs {};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray chunk(int(deflateBound(&zs, uLong(mebibyte.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(mebibyte.constData()));
    zs.avail_in = uInt(mebibyte.size());
    zs.next_out = reinterpret_cast<Bytef *>(chunk.data());
    zs.avail_out = uInt(chunk.size());
    deflate(&zs, Z_FULL_FLUSH);
    chunk.resize(int(zs.total_out));
    deflateEnd(&zs);
    return chunk;
}

// The final block that ends the raw data: empty, fixed codes.
inline QByteArray finalBlock()
{
    return QByteArray("\x03\x00", 2);
}

} // namespace zerodeflate
