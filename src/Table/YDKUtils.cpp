/*
 * Builds small display values from plain input and holds the shared message texts. Its functions
 * keep no state between calls: results go back as return values or into a text or list that the
 * caller passes in. The two city lookups share cityEntry, which opens the settings file anew at a
 * call. Numerals are put together from digit and unit tables, and the list helpers compare strings
 * exactly, with case.
 */
#include "YDKUtils.h"

#include "RVNBaseUtils.h"
#include "YDKProjectRecords.h"
#include "YDKSharedConstants.h"

#include <QDateTime>
#include <QSettings>

#include <cstdlib>

// The extern declarations in the header give these constants external linkage; a new text that
// lacks one stays private to this file. They are built during static initialization, so another
// file's static initializers must not read them.
const QString kTextUserNotLoggedIn = QStringLiteral("用户未登录");
const QString kTextTemplateMissing = QStringLiteral("模版文件不存在");
const QString kTextFileMissing = QStringLiteral("文件不存在");
const QString kTextFileCreateFailed = QStringLiteral("文件生成失败");
const QString kTextDownloadFailed = QStringLiteral("文件下载失败");
const QString kTextDataError = QStringLiteral("数据错误");
const QString kTextFileOpenFailed = QStringLiteral("文件打开失败");
const QString kTextIndexError = QStringLiteral("下标错误");
const QString kTextRegionUnavailable = QStringLiteral("当前地区暂时无法使用此功能");
const QString kTextNameEmpty = QStringLiteral("名字为空");
const QString kTextChooseTemplate = QStringLiteral("请选择表格模版");
const QString kTextRenameFailed = QStringLiteral("修改名称失败");
const QString kTextDeleteFailed = QStringLiteral("删除失败");
const QString kTextLoginButton = QStringLiteral("   登录   ");
const QString kTextCustom = QStringLiteral("自定义");

QString newTableId()
{
    QString id = createGuidString();
    if (!id.startsWith(QLatin1Char('{')))
        return id;
    // Drops the opening and the closing brace: 38 characters become 36.
    return id.mid(1, id.size() - 2);
}

QString nowString()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString sizeText(qint64 bytes)
{
    static const char *const units[] = {"Bytes", "KB", "MB", "GB", "TB"};
    double x = double(bytes);
    int unit = 0;
    // The magnitude is tested, so a negative size is scaled too. 1023 stays "1023.00Bytes", 1024
    // becomes "1.00KB" and 1536 becomes "1.50KB". The bound on unit keeps the index inside the
    // table, so larger sizes stay in TB with a growing number.
    while (std::abs(x) >= 1024 && unit < 4) {
        ++unit;
        x /= 1024;
    }
    return QStringLiteral("%1%2").arg(x, 0, 'f', 2).arg(QLatin1String(units[unit]));
}

QString attachmentIconPath(const QString &extension)
{
    struct Row
    {
        const char *icon;
        QStringList extensions;
    };
    static const Row rows[] = {
        {"xlsx", {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("et")}},
        {"docx", {QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("rtf"), QStringLiteral("wps")}},
        {"pdf", {QStringLiteral("pdf")}},
        {"dwg", {QStringLiteral("dwg"), QStringLiteral("bak"), QStringLiteral("dwt")}},
        {"pptx", {QStringLiteral("ppt"), QStringLiteral("dps"), QStringLiteral("wpp")}},
    };
    const char *icon = "default";
    for (const Row &row : rows) {
        // The listed extensions are lower case and carry no dot, so "PDF" or ".pdf" ends up with
        // the default icon.
        if (row.extensions.contains(extension, Qt::CaseSensitive)) {
            icon = row.icon;
            break;
        }
    }
    return QStringLiteral("://res/Icons/attFile/%1.png").arg(QLatin1String(icon));
}

QString defaultPrintMargins()
{
    return kSizeList150_200_150_100;
}

namespace {

// The ini values are GBK bytes; the settings reader hands them over one byte per character.
QString gbkValue(const QSettings &settings, const QString &key)
{
    const QByteArray bytes = settings.value(key).toString().toLatin1();
    return gbkToString(bytes.constData(), bytes.size());
}

QString cityEntry(const QString &city, const QString &key)
{
    const QSettings settings(exePath() + QStringLiteral("ConstructLogConf.ini"), QSettings::IniFormat);
    // Groups have to be numbered from 1 without a gap: the first one with no city name ends the
    // search, and groups behind it are not reached. This also ends the loop at once when the file
    // is missing, since group 1 is then empty.
    for (int n = 1;; ++n) {
        const QString group = QStringLiteral("mapTab%1/").arg(n);
        const QString groupCity = gbkValue(settings, group + QStringLiteral("city"));
        if (groupCity == city)
            return gbkValue(settings, group + key);
        if (groupCity.isEmpty())
            return QString();
    }
}

// Indexed by the digit itself. Entry 0 is empty because zeros are written separately, through
// kZero.
const QString kDigits[]
    = {QString(), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九")};
const QString kZero = QStringLiteral("零");

} // namespace

QString cityLogFile(const QString &city)
{
    return cityEntry(city, QStringLiteral("logFile"));
}

QString cityTcFile(const QString &city)
{
    return cityEntry(city, QStringLiteral("tcFile"));
}

void chineseNumber(int n, QString &text)
{
    if (n == 0)
        return;
    static const QString units[] = {QString(), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千")};
    static const QString sectionUnits[] = {QString(), QStringLiteral("万"), QStringLiteral("亿")};

    // Work on the magnitude as a 64-bit value so that the smallest int has one too.
    qint64 magnitude = n < 0 ? -qint64(n) : qint64(n);
    // Groups of four digits, lowest first, matching sectionUnits. 10010 gives {10, 1, 0}. The
    // highest group is at most 21 for a 32-bit int, so three groups are enough.
    int sections[3] = {int(magnitude % 10000), int(magnitude / 10000 % 10000), int(magnitude / 100000000)};

    QString numeral;
    // A zero is remembered here and written just before the next nonzero digit. A run of zeros
    // thus gives a single 零, and trailing zeros give none: 105 is 一百零五, 100 is 一百.
    bool zeroPending = false;
    for (int s = 2; s >= 0; --s) {
        const int section = sections[s];
        if (section == 0) {
            // An empty group adds no unit, but counts as a zero once something has been written:
            // 100000005 becomes 一亿零五.
            zeroPending = !numeral.isEmpty();
            continue;
        }
        for (int p = 3; p >= 0; --p) {
            int divisor = 1;
            for (int i = 0; i < p; ++i)
                divisor *= 10;
            const int digit = section / divisor % 10;
            if (digit == 0) {
                zeroPending = zeroPending || !numeral.isEmpty();
                continue;
            }
            if (zeroPending && !numeral.isEmpty())
                numeral += kZero;
            zeroPending = false;
            numeral += kDigits[digit] + units[p];
        }
        numeral += sectionUnits[s];
        // Zeros at the end of a group are forgotten once its unit is written, so 105000 gives 十万五千
        // with no 零 after 万.
        zeroPending = false;
    }
    // Ten to nineteen (and their multiples of ten thousand) are written without the leading 一.
    if (numeral.startsWith(QStringLiteral("一十")))
        numeral.remove(0, 1);
    if (n < 0)
        numeral.prepend(QStringLiteral("负"));
    // The text already present stays behind the numeral, so a caller can pass in a suffix.
    text.prepend(numeral);
}

QString chineseDate(const QString &dateTime)
{
    const QString date = dateTime.split(QLatin1Char(' '), Qt::KeepEmptyParts).first();
    const QStringList parts = date.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    // Just the number of pieces is checked; they are copied as they are, leading zeros included.
    if (parts.size() != 3)
        return QString();
    return parts.at(0) + QStringLiteral("年") + parts.at(1) + QStringLiteral("月") + parts.at(2) + QStringLiteral("日");
}

// Entries that out holds before the call take part in the removal and come first. One element of b
// removes one copy: {x, x} less {x} leaves {x}. The list out must not be the same object as b,
// which is walked while out changes.
void subtractStringList(const QStringList &a, const QStringList &b, QStringList &out)
{
    out += a;
    for (const QString &item : b)
        out.removeOne(item);
}

void subtractStringListFrom(const QStringList &b, const QStringList &a, QStringList &out)
{
    subtractStringList(a, b, out);
}

int compareWorkRelations(const YDKProjWorkInfo &a, const YDKProjWorkInfo &b)
{
    int j = 0;
    for (const QString &table : b.RelationTables)
        j += a.RelationTables.contains(table, Qt::CaseSensitive) ? 1 : 0;
    int l = 0;
    for (const QString &table : a.RelationTables)
        l += b.RelationTables.contains(table, Qt::CaseSensitive) ? 1 : 0;
    const int bSize = b.RelationTables.size();
    const int aSize = a.RelationTables.size();

    // This test has to come first: two works without tables have both counts at 0 and are equal
    // here, while the test for no common table below would also match them.
    if (j == bSize && l == aSize)
        return a.WorkPosition == b.WorkPosition ? 0 : 1;
    if (j != 0) {
        if (j == bSize)
            return 3;
        if (l == 0)
            return 5;
    }
    if (j == 0 && l == 0)
        return 2;
    // Some of b's tables are missing from a at this point. With a = {T1} and b = {T1, T2}, l is 1
    // and equals aSize, giving 4; with a = {T1, T2} and b = {T2, T3} it is 1 of 2, giving 5.
    return l == aSize ? 4 : 5;
}
