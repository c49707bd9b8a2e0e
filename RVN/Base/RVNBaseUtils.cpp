/*
 * Thin wrappers over Qt and the platform layer for program paths, files, text encodings, number
 * conversion and XML escaping. The path functions all split text at the last '/' or '\' through
 * one helper, and the program folder is derived from the module's file name in the same way.
 * Decoding goes through two codecs looked up once and kept. The strict number parsers build their
 * error text with formatText and a translated template.
 */
#include "RVNBaseUtils.h"

#include "ProgramFolder.h"
#include "RVNException.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>
#include <QUuid>

namespace {
QTextCodec *utf8Codec()
{
    // Looked up once and kept for the process. Qt owns the codec, so it is not deleted here; a
    // null result is handled in decoded().
    static QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    return codec;
}

QTextCodec *gbkCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    return codec;
}

bool isDelimiter(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

int lastDelimiterIndex(const QString &path)
{
    // Scans from the end. The -1 for "none" is relied on by extractFilePath and extractFileName,
    // which add one to it and so get position 0.
    for (int i = path.size() - 1; i >= 0; --i) {
        if (isDelimiter(path.at(i)))
            return i;
    }
    return -1;
}

QString decoded(QTextCodec *codec, const char *text, int length)
{
    if (!text)
        return QString();
    // A negative length means zero-terminated text; with an explicit length, zero bytes inside the
    // text are decoded too.
    if (length < 0)
        length = int(qstrlen(text));
    return codec ? codec->toUnicode(text, length) : QString::fromLatin1(text, length);
}
} // namespace

QString moduleFileName()
{
    return platform::programFilePath();
}

QString exeDir()
{
    const QString file = moduleFileName();
    const int last = lastDelimiterIndex(file);
    // The delimiter itself is dropped: "/opt/app/run" gives "/opt/app". For "/run" the folder is
    // empty, and exePath() then adds the delimiter back.
    return last < 0 ? file : file.left(last);
}

QString exePath()
{
    return exeDir() + pathDelimiter();
}

bool isLibraryModule()
{
    // extractFileExt keeps the dot, so the texts compared here need it as well.
    const QString ext = extractFileExt(moduleFileName());
    return ext.compare(QLatin1String(".dll"), Qt::CaseInsensitive) == 0
        || ext.compare(QLatin1String(".so"), Qt::CaseInsensitive) == 0;
}

QChar pathDelimiter()
{
    return platform::pathDelimiter();
}

QChar altPathDelimiter()
{
    return platform::altPathDelimiter();
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool copyFile(const QString &source, const QString &target, bool failIfExists)
{
    if (fileExists(target)) {
        if (failIfExists)
            return false;
        // QFile::copy refuses to overwrite, so an existing target has to go first. If the removal
        // fails, the copy fails too and reports it.
        QFile::remove(target);
    }
    return QFile::copy(source, target);
}

bool deleteFile(const QString &path)
{
    // The check keeps folders out and makes a missing file a false result.
    return fileExists(path) && QFile::remove(path);
}

bool createDir(const QString &path)
{
    // Makes one level only and fails if the parent is missing; forceDirectories() creates the
    // whole chain.
    return !path.isEmpty() && QDir().mkdir(path);
}

bool forceDirectories(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = excludeTrailingPathDelimiter(path);
    // An existing folder counts as success, so repeated calls are harmless.
    if (directoryExists(folder))
        return true;
    return QDir().mkpath(folder);
}

bool directoryExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString expandFileName(const QString &path)
{
    // Relative paths are taken from the current directory, not the program folder. "." and ".."
    // parts are not resolved.
    QString absolute = QDir::current().absoluteFilePath(path);
    absolute.replace(altPathDelimiter(), pathDelimiter());
    return absolute;
}

void listDirEntries(const QString &folder, const QStringList &patterns, QStringList &result, bool includeFolders)
{
    // Hidden and system files are listed too. When folders are included, the patterns filter their
    // names as well.
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (includeFolders)
        filters |= QDir::Dirs;
    const bool noPatterns = patterns.size() == 1 && patterns.first().isEmpty();
    const QDir dir(folder);
    result += noPatterns ? dir.entryList(filters, QDir::Name | QDir::IgnoreCase)
                         : dir.entryList(patterns, filters, QDir::Name | QDir::IgnoreCase);
}

void listFiles(const QString &folder, QStringList &result, const QString &pattern)
{
    // An empty pattern becomes "*.*" because listDirEntries would take a single empty text as no
    // filter at all.
    listDirEntries(folder, QStringList {pattern.isEmpty() ? QStringLiteral("*.*") : pattern}, result, false);
}

QString envValue(const QString &name)
{
    const QString value = QString::fromUtf8(qgetenv(name.toLocal8Bit().constData()));
    return value.isEmpty() ? name : value;
}

QString extractFilePath(const QString &path)
{
    // Keeps the delimiter, so path plus name gives the input back: "a/b.txt" splits into "a/" and
    // "b.txt". Without a delimiter the path is empty and the name is the whole text.
    return path.left(lastDelimiterIndex(path) + 1);
}

QString extractFileName(const QString &path)
{
    return path.mid(lastDelimiterIndex(path) + 1);
}

QString extractFileNameNoExt(const QString &path)
{
    const QString name = extractFileName(path);
    // Only the last extension goes: "a.tar.gz" gives "a.tar".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString extractFileExt(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot);
}

QString excludeTrailingPathDelimiter(const QString &path)
{
    // Removes one delimiter at most. The size check keeps a lone "/" from turning into an empty
    // path.
    if (path.size() >= 2 && isDelimiter(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString utf8ToString(const char *text, int length)
{
    return decoded(utf8Codec(), text, length);
}

QString gbkToString(const char *text, int length)
{
    return decoded(gbkCodec(), text, length);
}

QString bytesToString(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray stringToLocal8Bit(const QString &text)
{
    // The design's local code page; kept as GBK so files stay readable by the same rules.
    return stringToGbk(text);
}

QByteArray stringToGbk(const QString &text)
{
    // Without a GBK codec the bytes follow the system's own encoding instead.
    QTextCodec *codec = gbkCodec();
    return codec ? codec->fromUnicode(text) : text.toLocal8Bit();
}

QByteArray encodeBase64(const QByteArray &bytes)
{
    return bytes.toBase64();
}

QByteArray decodeBase64(const QByteArray &bytes)
{
    return QByteArray::fromBase64(bytes);
}

QString bstrToString(const BSTR text)
{
    if (!text)
        return QString();
    // Uses the stored length rather than a terminator, so zero characters inside the text survive.
    return QString::fromUtf16(text, int(SysStringLen(text)));
}

BSTR stringToBSTR(const QString &text)
{
    // A null BSTR stands for empty text, and bstrToString() reads it back as an empty string.
    if (text.isEmpty())
        return nullptr;
    // The length counts UTF-16 units, not bytes.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), std::uint32_t(text.size()));
}

int localeCompare(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a, b);
}

int compareText(const QString &a, const QString &b)
{
    // Case is removed by upper-casing both sides; the order is still that of the user's locale.
    return localeCompare(a.toUpper(), b.toUpper());
}

int posOfChar(QChar c, const QString &text)
{
    return text.isEmpty() ? -1 : text.indexOf(c);
}

int lastDelimiter(QChar c, const QString &text, int n)
{
    if (text.isEmpty())
        return -1;
    // Finds the n-th occurrence counted from the end: for '/' in "a/b/c" with n = 2 the hits are
    // 3, then 1, and 1 is returned. With n below 1 the loop does not run and the result is -1.
    int from = text.size() - 1;
    int hit = -1;
    for (int i = 0; i < n; ++i) {
        // Needed because lastIndexOf reads a negative start as an offset from the end. After a hit
        // at 0, from is -1 and the search would begin again at the last character.
        if (from < 0)
            return -1;
        hit = text.lastIndexOf(c, from);
        if (hit < 0)
            return -1;
        from = hit - 1;
    }
    return hit;
}

QString midStr(const QString &text, int start, int count)
{
    // A negative start is moved to 0 without shortening count: start -2 and count 3 on "abcdef"
    // give "abc", where QString::mid alone would give "a".
    if (start < 0)
        start = 0;
    // The largest int as count means the rest of the text.
    if (count == 2147483647)
        return text.mid(start);
    return text.mid(start, count);
}

QString formatText(const QString &templ, const QString &value, const QString &placeholder)
{
    // Only the first placeholder is replaced, and the inserted value is not searched again.
    const int at = placeholder.isEmpty() ? -1 : templ.indexOf(placeholder);
    if (at >= 0) {
        QString result = templ;
        return result.replace(at, placeholder.size(), value);
    }
    // A template without the placeholder is taken as Qt style: "Row %1" with value 7 gives "Row
    // 7".
    return templ.arg(value);
}

QString formatInt(const QString &templ, int value)
{
    return formatText(templ, QString::number(value), QStringLiteral("%d"));
}

QString boolToStr(bool value, bool asWords)
{
    if (asWords)
        return boolToText(value);
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString boolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool strToBool(const QString &text)
{
    // Only the first letter counts, in either case. This pairs with the words of boolToText(), not
    // with the "1" and "0" of boolToStr().
    return !text.isEmpty() && text.at(0).toUpper() == QLatin1Char('T');
}

QString intToStr(int value)
{
    return QString::number(value);
}

QString int64ToStr(qint64 value)
{
    return QString::number(value);
}

int strToInt(const QString &text)
{
    bool ok = false;
    // Empty text and values outside the int range also clear ok, so they raise instead of giving
    // 0.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        raiseRVNException(formatText(trRVN("Invalid integer [%s]"), text, QStringLiteral("%s")), -1);
    return value;
}

qint64 strToInt64(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        raiseRVNException(formatText(trRVN("Invalid integer [%s]"), text, QStringLiteral("%s")), -1);
    return value;
}

QString floatToStr(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3. A value that needs
    // more digits does not read back exactly.
    return QString::number(value, 'g', 15);
}

double strToFloat(const QString &text)
{
    // The C locale fixes the decimal point whatever the user's settings are. Rejecting group
    // separators makes "1,234" an error rather than 1234.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    if (!ok)
        raiseRVNException(formatText(trRVN("Illegal floating number [%s]"), text, QStringLiteral("%s")), -1);
    return value;
}

QString createGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}

QString xmlEscape(const QString &text, bool escapeLineBreaks)
{
    // The first pass only measures the result: "a&b" counts 1 + 5 + 1 = 7 against a size of 3. The
    // counts must match the replacement texts below.
    int length = 0;
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': length += 5; break;
        case '"':
        case '\'': length += 6; break;
        case '<':
        case '>': length += 4; break;
        case '\n':
        case '\r': length += escapeLineBreaks ? 5 : 1; break;
        default: length += 1; break;
        }
    }
    // Each replacement is longer than the character it stands for, so an equal length proves that
    // nothing needs escaping.
    if (length == text.size())
        return text;

    QString result;
    result.reserve(length);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        case '\'': result += QLatin1String("&apos;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        // A raw line break in an XML attribute is read back as a space; the character reference
        // survives.
        case '\n': result += escapeLineBreaks ? QLatin1String("&#xA;") : QLatin1String("\n"); break;
        case '\r': result += escapeLineBreaks ? QLatin1String("&#xD;") : QLatin1String("\r"); break;
        default: result += ch; break;
        }
    }
    return result;
}

QString trRVN(const char *sourceText)
{
    // The context "RVN" has to match the one in the translation files. Without a translation the
    // source text comes back.
    return QCoreApplication::translate("RVN", sourceText);
}

QString trVKP(const char *sourceText)
{
    return QCoreApplication::translate("VKP", sourceText);
}
