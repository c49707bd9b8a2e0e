// Whatever the service sends: the reply judgement confirms exactly the JSON objects whose
// "state" is a text holding the number 200, and a name the Qt side of the name rule accepts never leaves its folder.
#include "YDKServiceName.h"
#include "YDKServiceReply.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdint>
#include <cstdlib>

namespace {

// The rule written out on its own, without the judgement's conversion: the "state" text, blanks
// around it aside, is an optional plus and decimal digits whose value is 200.
bool stateTextIs200(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    if (begin < end && text.at(begin) == QLatin1Char('+'))
        ++begin;
    while (end - begin > 3 && text.at(begin) == QLatin1Char('0'))
        ++begin;
    return text.mid(begin, end - begin) == QLatin1String("200");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    const bool object = error.error == QJsonParseError::NoError && doc.isObject();
    const QJsonValue state = object ? doc.object().value(QLatin1String("state")) : QJsonValue();
    const bool expected = state.isString() && stateTextIs200(state.toString());
    if (YDKServiceReply::confirmed(body) != expected)
        abort();

    const QString name = QString::fromUtf8(body);
    if (YDKServiceName::isPlain(name)) {
        const QString folder = QStringLiteral("/scratch/project/");
        const QString path = QDir::cleanPath(folder + name + QStringLiteral(".ydk"));
        if (!path.startsWith(folder) || path.mid(folder.size()).contains(QLatin1Char('/')))
            abort();
    }
    return 0;
}
