// Zip packages for the updater's tests, written with minizip's writer: entries with the
// permission bits a Unix zip tool records, and names of any kind.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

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

// An installer script that leaves `marker` behind.
inline QByteArray installerScript(const QString &marker)
{
    return "#!/bin/sh\necho installed > '" + QFile::encodeName(marker) + "'\n";
}
} // namespace packagetest
