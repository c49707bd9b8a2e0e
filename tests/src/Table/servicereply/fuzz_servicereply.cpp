// Whatever the service sends: the reply judgement confirms only a JSON object whose "state"
// is the text 200, and a name the Qt side of the name rule accepts never leaves its folder.
#include "YDKServiceName.h"
#include "YDKServiceReply.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    if (YDKServiceReply::confirmed(body)) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (!doc.isObject() || doc.object().value(QLatin1String("state")).toString().toInt() != 200)
            abort();
    }

    const QString name = QString::fromUtf8(body);
    if (YDKServiceName::isPlain(name)) {
        const QString folder = QStringLiteral("/scratch/project/");
        const QString path = QDir::cleanPath(folder + name + QStringLiteral(".ydk"));
        if (!path.startsWith(folder) || path.mid(folder.size()).contains(QLatin1Char('/')))
            abort();
    }
    return 0;
}
