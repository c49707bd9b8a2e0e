/*
 * Serves update descriptions and, when an offer is wanted, builds the package for it: a shell
 * script wrapped in a hand-written zip archive and saved in the data folder. start() prepares the
 * package and its checksums first, then opens the port, and only then installs the answer, because
 * the description needs the package address. The helpers above it write the zip structures byte by
 * byte in little-endian order.
 */
#include "DemoUpdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// The CRC-32 that zip entries carry, computed bit by bit without a table. The subtraction makes a
// mask from the lowest bit: 1 gives all ones and applies the polynomial, 0 gives zero and leaves
// only the shift.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

// Low half first, and put16 writes the low byte first, so 0x04034b50 goes out as 50 4b 03 04, the
// "PK" mark of a local header.
void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}

// A zip archive with one stored (uncompressed) entry made on Unix, so the unpacker keeps its
// mode bits and the installer stays executable.
QByteArray storedZip(const QByteArray &name, const QByteArray &content, quint32 mode)
{
    const quint32 crc = crc32(content);
    const quint16 madeByUnix = (3 << 8) | 20;
    QByteArray local;
    put32(local, 0x04034b50);
    put16(local, 20); // version needed
    put16(local, 0); // flags
    put16(local, 0); // stored
    put16(local, 0); // time
    put16(local, 0x21); // 1980-01-01
    put32(local, crc);
    put32(local, quint32(content.size()));
    put32(local, quint32(content.size()));
    put16(local, quint16(name.size()));
    put16(local, 0);
    local += name + content;

    QByteArray central;
    put32(central, 0x02014b50);
    put16(central, madeByUnix);
    put16(central, 20);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, crc);
    put32(central, quint32(content.size()));
    put32(central, quint32(content.size()));
    put16(central, quint16(name.size()));
    put16(central, 0); // extra
    put16(central, 0); // comment
    put16(central, 0); // disk
    put16(central, 0); // internal attributes
    // The upper half of the external attributes holds the Unix mode: 0100755 is 0x81ED, so the
    // field becomes 0x81ED0000.
    put32(central, mode << 16);
    put32(central, 0); // offset of the local header
    central += name;

    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, 1);
    put16(end, 1);
    put32(end, quint32(central.size()));
    // The central directory begins right after the local part, so the size of that part is its
    // offset.
    put32(end, quint32(local.size()));
    put16(end, 0);
    return local + central + end;
}

QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
QByteArray shellQuoted(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('\'', "'\\''");
    return '\'' + out + '\'';
}

} // namespace

QString DemoUpdate::newerVersion()
{
    return QStringLiteral("99.0.0.1");
}

QString DemoUpdate::markerFile(const QString &dataFolder)
{
    return QDir(dataFolder).absoluteFilePath(QStringLiteral("demo-update-installed"));
}

bool DemoUpdate::start(quint16 port, const QString &dataFolder, bool offerNewer, QString *error)
{
    const QString downloads = QDir(dataFolder).absoluteFilePath(QStringLiteral("downloads"));
    UpdateDescription newer;
    if (offerNewer) {
        const QByteArray installer = "#!/bin/sh\n# The demo update installs nothing: it only shows that it ran.\n"
                                     "date > "
            + shellQuoted(markerFile(dataFolder)) + "\n";
        const QByteArray package = storedZip("setup.exe", installer, 0100755);
        const QString packagePath = QDir(dataFolder).absoluteFilePath(QStringLiteral("demo-update.zip"));
        // QSaveFile puts the file in place only at commit(), so a failed write leaves no
        // half-written package under this name.
        QSaveFile file(packagePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size() || !file.commit()) {
            if (error)
                *error = QStringLiteral("cannot write ") + packagePath;
            return false;
        }
        PackageResource resource;
        resource.diskPath = QFile::encodeName(packagePath);
        m_service.packages().addResource("/packages/demo-update.zip", resource);
        newer.productVersion = newerVersion();
        newer.packVersion = newerVersion();
        newer.webName = QStringLiteral("demo-update.zip");
        newer.localName = QStringLiteral("setup.exe");
        // Two checksums for two stages: one of the archive as downloaded, one of the script as
        // unpacked.
        newer.zipMd5 = md5(package);
        newer.fileMd5 = md5(installer);
    }
    newer.downloadPath = downloads;
    newer.productMainFile = QStringLiteral("YDK");
    if (!m_service.startAll(port)) {
        if (error)
            *error = QStringLiteral("the update port %1 is taken").arg(port);
        return false;
    }
    // The package double's address is known only now.
    newer.uri = QString::fromUtf8(m_service.packageUri());
    // The lambda copies the description, so every field, the address included, has to be set
    // before this point.
    m_service.setServiceAnswer([this, newer, offerNewer](int, const QString &version) {
        UpdateDescription answer = newer;
        if (!offerNewer) {
            // The version the updater already has: nothing to do.
            answer.productVersion = version;
            answer.packVersion = version;
        }
        return m_service.description(answer);
    });
    return true;
}
