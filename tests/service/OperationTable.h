// Helpers for tests that drive the document-service operations: each test keeps a table of its
// operations (name, path below "/api/v2/interface/", whether the reply is enciphered) and looks
// them up by name.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>

struct ServiceOperation
{
    const char *name;
    const char *path;
    bool aes;
};

// The entry named `name`; an unknown name is a fault of the test itself.
template<typename Entry, std::size_t N> const Entry &findOperation(const Entry (&table)[N], const QString &name)
{
    for (const Entry &entry : table) {
        if (name == QLatin1String(entry.name))
            return entry;
    }
    qFatal("unknown operation");
}

inline QString documentPath(const char *path)
{
    return QLatin1String("/api/v2/interface/") + QLatin1String(path);
}

inline QByteArray percent(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

inline QString percentText(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
