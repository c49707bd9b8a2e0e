#include "YDKServiceReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace YDKServiceReply {

bool confirmed(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    bool ok = false;
    const int state = doc.object().value(QLatin1String("state")).toString().toInt(&ok);
    return ok && state == 200;
}

} // namespace YDKServiceReply
