// Zip archives written with minizip's writer and PNG bytes, for the skin tests.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <zip.h>

#include <string>
#include <vector>

namespace skintest {
struct Item
{
    std::string name;
    QByteArray data;
    bool deflate;
};

// Writes a zip file with minizip's writer and returns its bytes.
inline QByteArray makeZip(const QString &path, const std::vector<Item> &items)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    for (const Item &item : items) {
        zip_fileinfo info {};
        zipOpenNewFileInZip64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
            item.deflate ? Z_DEFLATED : 0, item.deflate ? Z_DEFAULT_COMPRESSION : 0, 0);
        zipWriteInFileInZip(zip, item.data.constData(), unsigned(item.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace skintest
