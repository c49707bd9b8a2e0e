// The library's free functions for the program folder, files, paths and texts. File functions
// report failure by their result and never throw; text-to-number conversions throw
// RVNException. Path parsing accepts '/' and '\'; built paths use pathDelimiter().
#pragma once

#include "OleString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

using GString = QString;

// Program folder and module.
QString moduleFileName();
QString exeDir(); // without a trailing delimiter
QString exePath(); // with a trailing delimiter
bool isLibraryModule();
QChar pathDelimiter();
QChar altPathDelimiter();

// Files and folders.
bool fileExists(const QString &path); // false for a folder
bool copyFile(const QString &source, const QString &target, bool failIfExists);
bool deleteFile(const QString &path);
bool createDir(const QString &path);
bool forceDirectories(const QString &path);
bool directoryExists(const QString &path);
QString expandFileName(const QString &path);
// Appends entry names (not paths), sorted ignoring case; the patterns apply unless the list
// is exactly one empty text.
void listDirEntries(const QString &folder, const QStringList &patterns, QStringList &result, bool includeFolders);
void listFiles(const QString &folder, QStringList &result, const QString &pattern = QString());
QString envValue(const QString &name); // the name itself when unset or empty

// Paths as text.
QString extractFilePath(const QString &path);
QString extractFileName(const QString &path);
QString extractFileNameNoExt(const QString &path);
QString extractFileExt(const QString &path);
QString excludeTrailingPathDelimiter(const QString &path);

// Texts.
QString utf8ToString(const char *text, int length = -1);
QString gbkToString(const char *text, int length = -1);
QString bytesToString(const QByteArray &bytes);
QByteArray stringToLocal8Bit(const QString &text);
QByteArray stringToGbk(const QString &text);
QByteArray encodeBase64(const QByteArray &bytes);
QByteArray decodeBase64(const QByteArray &bytes);
QString bstrToString(const BSTR text);
BSTR stringToBSTR(const QString &text); // null for an empty text; the caller frees it
int localeCompare(const QString &a, const QString &b);
int compareText(const QString &a, const QString &b);
int posOfChar(QChar c, const QString &text);
int lastDelimiter(QChar c, const QString &text, int n = 1);
QString midStr(const QString &text, int start, int count);
QString formatText(const QString &templ, const QString &value, const QString &placeholder);
QString formatInt(const QString &templ, int value);
QString boolToStr(bool value, bool asWords);
QString boolToText(bool value);
bool strToBool(const QString &text);
QString intToStr(int value);
QString int64ToStr(qint64 value);
int strToInt(const QString &text); // throws RVNException on failure
qint64 strToInt64(const QString &text); // throws RVNException on failure
QString floatToStr(double value);
double strToFloat(const QString &text); // throws RVNException on failure
QString createGuidString();
QString xmlEscape(const QString &text, bool escapeLineBreaks);
QString trRVN(const char *sourceText);
QString trVKP(const char *sourceText);
