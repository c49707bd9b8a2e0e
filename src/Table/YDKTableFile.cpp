#include "YDKTableFile.h"
#include "YDKAtomicFile.h"

#include "RVNCipher.h"
#include "RVNException.h"
#include "RVNStream.h"
#include "YDKTableFileKey.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QtEndian>
#include <memory>

namespace {
constexpr int HeaderSize = 20;
// The enciphered image: the image and its padding to the cipher's 8-byte blocks.
constexpr qint64 MaxCipherSize = kMaxTableImageSize + 8;

void putWord(char *image, int offset, quint32 value)
{
    qToLittleEndian(value, image + offset);
}

quint32 word(const QByteArray &image, int offset)
{
    return qFromLittleEndian<quint32>(image.constData() + offset);
}

QByteArray readAllFrom(QIODevice *stream)
{
    stream->seek(0);
    QByteArray bytes;
    bytes.resize(int(stream->size()));
    const qint64 got = stream->read(bytes.data(), bytes.size());
    bytes.resize(int(qMax<qint64>(got, 0)));
    return bytes;
}

std::unique_ptr<GBlockMemoryStream> streamOf(const char *data, int length)
{
    auto stream = std::make_unique<GBlockMemoryStream>(QIODevice::ReadWrite);
    stream->write(data, length);
    stream->seek(0);
    return stream;
}

// The reader's path: like decompressAndDecipher, but a zlib stream that does not end properly
// (truncated or corrupt) is refused instead of deciphering what came out of it.
bool decodeImage(const QByteArray &fileBytes, QByteArray &image)
{
    auto compressed = streamOf(fileBytes.constData(), fileBytes.size());
    // Inflated once: the bound stops a file that inflates without end at the largest image, so
    // it costs at most that much memory and time before it is refused.
    GBlockMemoryStream plainCipher(QIODevice::ReadWrite);
    const InflateResult inflated = decompressStreamBounded(compressed.get(), &plainCipher, MaxCipherSize);
    if (inflated == InflateResult::TooLarge)
        qWarning("Table file inflates past %lld bytes", kMaxTableImageSize);
    if (inflated != InflateResult::Complete)
        return false;
    plainCipher.seek(0);
    GBlockMemoryStream plain(QIODevice::ReadWrite);
    plain.seek(0);
    try {
        cipherStream(&plainCipher, &plain, tableFileKey(), false);
    } catch (const RVNException &) {
        return false;
    }
    image = readAllFrom(&plain);
    return true;
}
} // namespace

QByteArray encipherAndCompress(const char *data, int length)
{
    auto plain = streamOf(data, length);
    GBlockMemoryStream cipher(QIODevice::ReadWrite);
    cipher.seek(0);
    cipherStream(plain.get(), &cipher, tableFileKey(), true);
    cipher.seek(0);
    std::unique_ptr<GMemoryStream> compressed(compressToMemoryStream(&cipher));
    return compressed->buffer();
}

QByteArray decompressAndDecipher(const char *data, int length)
{
    auto compressed = streamOf(data, length);
    GBlockMemoryStream cipher(QIODevice::ReadWrite);
    if (decompressStreamBounded(compressed.get(), &cipher, MaxCipherSize) == InflateResult::TooLarge)
        raiseRVNException(QString(), -1);
    cipher.seek(0);
    GBlockMemoryStream plain(QIODevice::ReadWrite);
    plain.seek(0);
    cipherStream(&cipher, &plain, tableFileKey(), false);
    return readAllFrom(&plain);
}

bool writeTableFile(const QByteArray &part1, const QByteArray &part2, const QString &path)
{
    if (HeaderSize + qint64(part1.size()) + qint64(part2.size()) > kMaxTableImageSize) {
        qWarning("Table file %s would be too large to read back", qUtf8Printable(path));
        return false;
    }
    const quint32 len1 = quint32(part1.size());
    const quint32 len2 = quint32(part2.size());
    QByteArray image(int(HeaderSize + len1 + len2), '\0');
    putWord(image.data(), 0, 1);
    putWord(image.data(), 4, HeaderSize);
    putWord(image.data(), 8, len1);
    putWord(image.data(), 12, HeaderSize + len1);
    putWord(image.data(), 16, len2);
    std::copy(part1.cbegin(), part1.cend(), image.begin() + HeaderSize);
    std::copy(part2.cbegin(), part2.cend(), image.begin() + HeaderSize + int(len1));

    const QByteArray bytes = encipherAndCompress(image.constData(), image.size());
    const auto result = YDKAtomicFile::write(path, bytes);
    if (result != YDKAtomicFile::Result::Written) {
        qWarning("Cannot write table file %s", qUtf8Printable(path));
        return false;
    }
    return true;
}

bool readTableFile(const QString &path, QByteArray &part1, QByteArray &part2)
{
    QByteArray fileBytes;
    if (!readFileBytes(path, fileBytes) || fileBytes.isEmpty())
        return false;
    if (!decodeTableFileBytes(fileBytes, part1, part2)) {
        qWarning("Table file %s is damaged", qUtf8Printable(path));
        return false;
    }
    return true;
}

bool decodeTableFileBytes(const QByteArray &fileBytes, QByteArray &part1, QByteArray &part2)
{
    QByteArray image;
    if (!decodeImage(fileBytes, image) || image.size() < HeaderSize)
        return false;
    const quint64 size = quint64(image.size());
    const quint64 off1 = word(image, 4), len1 = word(image, 8);
    const quint64 off2 = word(image, 12), len2 = word(image, 16);
    if (off1 + len1 > size || off2 + len2 > size)
        return false;
    part1 = image.mid(int(off1), int(len1));
    part2 = image.mid(int(off2), int(len2));
    return true;
}

bool readFileBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

QMutex &tableCopiesMutex()
{
    static QMutex mutex;
    return mutex;
}
