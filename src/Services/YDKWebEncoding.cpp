/*
 * Builds the texts that go into requests: filled paths, encoded query values, JSON literals and
 * form bodies. formBody() sends each value through encodeQueryValue(), but writes keys as they
 * are, so keys must need no encoding.
 */
#include "YDKWebEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

QString fillPathTemplate(const QString &pathTemplate, const QStringList &args)
{
    QString out;
    out.reserve(pathTemplate.size() + 64);
    for (int i = 0; i < pathTemplate.size(); ++i) {
        const QChar c = pathTemplate.at(i);
        if (c == QLatin1Char('%') && i + 1 < pathTemplate.size()) {
            // With two arguments "%3" stays as written, and "%12" is argument 1 followed by "2". A
            // non-digit has the value -1 and is copied too.
            const int n = pathTemplate.at(i + 1).digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString encodeQueryValue(const QString &value)
{
    // Percent-encoded output is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString jsonString(const QString &value)
{
    // QJsonDocument does the escaping; strip the array brackets around the one string.
    const QByteArray doc = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    // For the text a the document is ["a"], 5 bytes; the middle 3 are kept.
    return QString::fromUtf8(doc.mid(1, doc.size() - 2));
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

QByteArray formBody(const QList<QPair<const char *, QString>> &pairs)
{
    QByteArray body;
    for (const auto &pair : pairs) {
        if (!body.isEmpty())
            body += '&';
        body += pair.first;
        body += '=';
        body += encodeQueryValue(pair.second).toLatin1();
    }
    return body;
}
