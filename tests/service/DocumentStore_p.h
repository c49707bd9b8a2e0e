// Helpers the document store's source files share: the service's path prefix, "state" replies,
// the "#" substitution of stored names and the installation of reply handlers.
#pragma once

#include "DocumentServiceDouble.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace documentstore {

using Encoding = DocumentServiceDouble::Encoding;

inline const QString kApi = QStringLiteral("/api/v2/interface/");
inline const QString kHashCode = QStringLiteral("0x0023");

inline QJsonObject state(const char *code)
{
    return QJsonObject {{"state", QLatin1String(code)}};
}

// Names are kept with "#"; the service hands them out as it stores them, with "0x0023".
inline QString fromWire(QString name)
{
    return name.replace(kHashCode, QLatin1String("#"));
}

inline QString toWire(QString name)
{
    return name.replace(QLatin1Char('#'), kHashCode);
}

using JsonHandler = std::function<QJsonObject(const DoubleHttpRequest &)>;
using RawHandler = std::function<DoubleHttpResponse(const DoubleHttpRequest &)>;

inline void answerJson(DocumentServiceDouble &service, const QString &path, Encoding encoding, JsonHandler handler)
{
    service.setHandler(path, [encoding, handler](const DocumentCall &call) {
        return DoubleHttpResponse::withBody(DocumentServiceDouble::encode(handler(call.request), encoding));
    });
}

inline void answerRaw(DocumentServiceDouble &service, const QString &path, RawHandler handler)
{
    service.setHandler(path, [handler](const DocumentCall &call) { return handler(call.request); });
}

} // namespace documentstore
