// Zip packages for the updater's tests, written with minizip's writer: entries with the
// permission bits a Unix zip tool records, and names of any kind.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include "ZeroDeflate.h"

#include <string>
#include <vector>

namespace packagetest {
struct Entry
{
    std::string name;
    QByteArray data;
    unsigned mode = 0644; // 0: no Unix bits recorded
};

inline bool writeZip(const QString &path, const std::vector<Entry> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (const Entry &entry : entries) {
        zip_fileinfo info {};
        const bool folder = !entry.name.empty() && entry.name.back() == '/';
        info.external_fa = entry.mode ? (uLong((folder ? 040000u : 0100000u) | entry.mode) << 16) : 0;
        // Version made by: Unix (3), zip 2.0.
        const uLong madeBy = entry.mode ? (3u << 8) | 20u : 20u;
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0);
        zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

// A raw deflate stream of `mebibytes` MiB of zeros, made in a moment: one MiB deflated up to a
// full flush (byte-aligned, needing nothing before it) repeated, then an empty final block.
// About 1 KiB per MiB; crc is the CRC-32 of what it inflates to.
struct ZeroDeflate
{
    QByteArray data;
    uLong crc = 0;
    quint64 size = 0;
};

inline ZeroDeflate zeroDeflate(int mebibytes)
{
    const QByteArray chunk = zerodeflate::flushedMebibyte();
    const QByteArray mebibyte(zerodeflate::Mebibyte, '\0');
    const uLong one
        = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(mebibyte.constData()), uInt(mebibyte.size()));
    ZeroDeflate result;
    result.crc = crc32(0, nullptr, 0);
    for (int i = 0; i < mebibytes; ++i) {
        result.data += chunk;
        result.crc = crc32_combine(result.crc, one, mebibyte.size());
    }
    result.data += zerodeflate::finalBlock();
    result.size = quint64(mebibytes) << 20;
    return result;
}

// A zip of one entry holding the raw deflate data, claiming `claimedSize` bytes and the CRC.
inline bool writeRawZip(const QString &path, const std::string &name, const ZeroDeflate &entry, quint64 claimedSize)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    zip_fileinfo info {};
    info.external_fa = uLong(0100644u) << 16;
    zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_COMPRESSION,
        1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3u << 8) | 20u, 0, 0);
    zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size()));
    zipCloseFileInZipRaw64(zip, ZPOS64_T(claimedSize), entry.crc);
    return zipClose(zip, nullptr) == ZIP_OK;
}

// An installer script that leaves `marker` behind.
inline QByteArray installerScript(const QString &marker)
{
    return "#!/bin/sh\necho installed > '" + QFile::encodeName(marker) + "'\n";
}
} // namespace packagetest
