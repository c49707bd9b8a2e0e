// Encoding of the values the service clients put into URLs and hand-built JSON texts. The
// design's own substitutions ("#" as "0x0023" or "%23", "&" as "%26") are applied by each
// operation before these.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Fills "%1" to "%9" in one pass, so a value holding "%2" is never filled again.
QString fillPathTemplate(const QString &pathTemplate, const QStringList &args);
// Percent-encodes everything but the unreserved characters of RFC 3986 (UTF-8 first).
QString encodeQueryValue(const QString &value);
// The value as a JSON string literal, double quotes included.
QString jsonString(const QString &value);
// "true" or "false", as the service's forms and JSON texts spell flags.
QString flagText(bool flag);
// Form pairs with every value encoded, so "&", "=", "+" and "%" in a text stay inside it.
QByteArray formBody(const QList<QPair<const char *, QString>> &pairs);
