// Free functions many windows share: table identifiers, time stamps, file sizes, attachment
// icons, the default print margins, the per-city construction-log settings, Chinese numerals
// and dates, list comparisons for project works, and the program-wide message texts.
#pragma once

#include <QString>
#include <QStringList>

struct YDKProjWorkInfo;

extern const QString kTextUserNotLoggedIn;
extern const QString kTextTemplateMissing;
extern const QString kTextFileMissing;
extern const QString kTextFileCreateFailed;
extern const QString kTextDownloadFailed;
extern const QString kTextDataError;
extern const QString kTextFileOpenFailed;
extern const QString kTextIndexError;
extern const QString kTextRegionUnavailable;
extern const QString kTextNameEmpty;
extern const QString kTextChooseTemplate;
extern const QString kTextRenameFailed;
extern const QString kTextDeleteFailed;
extern const QString kTextLoginButton;
extern const QString kTextCustom;

// A fresh UUID as text without braces (36 characters).
QString newTableId();
// The local date and time as "yyyy-MM-dd hh:mm:ss".
QString nowString();
// "1.50KB", "100.00Bytes": two decimals, units up to TB.
QString sizeText(qint64 bytes);
// The icon resource for an attachment's extension (compared case-sensitively).
QString attachmentIconPath(const QString &extension);
// "150_200_150_100": the default page margins, split at "_" by the table controller.
QString defaultPrintMargins();
// The "logFile" / "tcFile" entry of the city's group in the program folder's
// "ConstructLogConf.ini" (GBK values); empty when the file or the city is missing.
QString cityLogFile(const QString &city);
QString cityTcFile(const QString &city);
// Puts the Chinese numeral of n in front of text; 0 adds nothing. Inner and trailing zeros are
// written the usual way (100 一百, 105 一百零五, 10010 一万零一十) and a negative number gets
// "负" in front.
void chineseNumber(int n, QString &text);
// "2024-03-05 10:00:00" -> "2024年03月05日"; empty when the date part is not three pieces.
QString chineseDate(const QString &dateTime);
// out += a, then for each element of b the first equal element of out is removed.
void subtractStringList(const QStringList &a, const QStringList &b, QStringList &out);
void subtractStringListFrom(const QStringList &b, const QStringList &a, QStringList &out);
// 0 same tables and position, 1 same tables elsewhere, 2 no table in common, 3 all of b's
// tables among a's, 4 all of a's among b's, 5 a partial overlap.
int compareWorkRelations(const YDKProjWorkInfo &a, const YDKProjWorkInfo &b);
