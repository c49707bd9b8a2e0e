// Table-file transforms against the floor on this machine: stock zlib plus OpenSSL's two-key
// triple DES (ECB) on the same bytes. Run: build/bin/bench_tablefile
#include "YDKTableFile.h"
#include "YDKTableFileKey.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <openssl/evp.h>
#include <zlib.h>

namespace {
// About 1 MiB shaped like a table: a binary-ish document of cells and a configuration XML.
QByteArray realisticImage()
{
    QByteArray doc;
    QRandomGenerator rng(42);
    const char *words[]
        = {"检验批", "质量验收记录", "主控项目", "一般项目", "合格", "施工单位", "监理单位", "允许偏差"};
    while (doc.size() < 900 * 1024) {
        const quint32 header[4] = {rng.bounded(200u), rng.bounded(30u), rng.bounded(16u), 0x00FF00FFu};
        doc.append(reinterpret_cast<const char *>(header), sizeof header);
        doc.append(QByteArray(words[rng.bounded(8)]) + QByteArray::number(rng.bounded(10000) / 100.0));
    }
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<cll>\r\n";
    while (xml.size() < 124 * 1024)
        xml += "    <cell x=\"" + QByteArray::number(rng.bounded(200)) + "\" y=\"" + QByteArray::number(rng.bounded(30))
            + "\" sheet=\"0\" type=\"date\" />\r\n";
    xml += "</cll>\r\n";
    QByteArray image(20, '\0');
    const quint32 words5[5] = {1, 20, quint32(doc.size()), quint32(20 + doc.size()), quint32(xml.size())};
    memcpy(image.data(), words5, 20);
    return image + doc + xml;
}

template<typename F> double bestMs(F f, int rounds = 15)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QByteArray evpTripleDes(const QByteArray &in, bool encrypt)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, tableFileKey(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    int n = 0, m = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
        reinterpret_cast<const unsigned char *>(in.constData()), in.size());
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n + m);
    return out;
}
} // namespace

int main()
{
    const QByteArray image = realisticImage();
    QByteArray padded = image;
    padded.append(QByteArray(8 - image.size() % 8, '\0'));
    QTextStream out(stdout);
    out << "image: " << image.size() << " bytes\n";

    QByteArray file;
    const double ours = bestMs([&] { file = encipherAndCompress(image.constData(), image.size()); });
    QByteArray back;
    const double oursBack = bestMs([&] { back = decompressAndDecipher(file.constData(), file.size()); });
    if (back != image)
        qFatal("round trip differs");

    // A table open: the file read from disk and decoded into its two parts.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ydk"));
    const int header = 20;
    if (!writeTableFile(image.mid(header, 900 * 1024), image.mid(header + 900 * 1024), path))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray part1, part2;
    const double open = bestMs([&] { readTableFile(path, part1, part2); });
    if (part1.size() + part2.size() + header != image.size())
        qFatal("open gave other parts");

    QByteArray floorFile;
    const double floorOut = bestMs([&] {
        const QByteArray cipher = evpTripleDes(padded, true);
        uLongf len = compressBound(uLong(cipher.size()));
        floorFile.resize(int(len));
        compress2(reinterpret_cast<Bytef *>(floorFile.data()), &len,
            reinterpret_cast<const Bytef *>(cipher.constData()), uLong(cipher.size()), Z_DEFAULT_COMPRESSION);
        floorFile.resize(int(len));
    });
    const double floorBack = bestMs([&] {
        QByteArray cipher(padded.size(), Qt::Uninitialized);
        uLongf len = uLongf(cipher.size());
        uncompress(reinterpret_cast<Bytef *>(cipher.data()), &len,
            reinterpret_cast<const Bytef *>(floorFile.constData()), uLong(floorFile.size()));
        evpTripleDes(cipher, false);
    });

    out << qSetFieldWidth(28) << Qt::left << "" << qSetFieldWidth(12) << "ours ms"
        << "floor ms"
        << "ratio" << qSetFieldWidth(0) << "\n";
    out << qSetFieldWidth(28) << "encipherAndCompress" << qSetFieldWidth(12) << ours << floorOut << ours / floorOut
        << qSetFieldWidth(0) << "\n";
    out << qSetFieldWidth(28) << "decompressAndDecipher" << qSetFieldWidth(12) << oursBack << floorBack
        << oursBack / floorBack << qSetFieldWidth(0) << "\n";
    out << qSetFieldWidth(28) << "readTableFile (open)" << qSetFieldWidth(12) << open << floorBack << open / floorBack
        << qSetFieldWidth(0) << "\n";
    return 0;
}
