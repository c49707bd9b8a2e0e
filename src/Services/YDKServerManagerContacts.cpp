// The document service's operations on a project's contacts.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"
#include "YDKServicesLog.h"

#include "YDKWebEncoding.h"

#include <QDebug>
#include <QJsonArray>

using namespace YDKServerManagerPrivate;

namespace {

// The twelve members in the service's order, without white space; the values are JSON strings
// so that quotes and backslashes in a text keep the object whole.
QString contactJson(const YDKContactInfo &c)
{
    const QPair<const char *, QString> members[] = {{"comType", c.comType}, {"company", c.company},
        {"name", c.contactName}, {"isdefault", flagText(c.isDefault)}, {"pos", c.position}, {"phone", c.phone},
        {"memo", c.memo}, {"order", QString::number(c.order_index)}, {"isChanged", flagText(c.isChanged)},
        {"tagName", c.tagName}, {"qq", c.QQ}, {"mail", c.Mail}};
    QStringList parts;
    for (const auto &member : members)
        parts << QLatin1Char('"') + QLatin1String(member.first) + QLatin1String("\":") + jsonString(member.second);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

YDKContactListPtr YDKServerManager::getContactList(const QString &proId)
{
    Request request = get(kPathGetContactList);
    request.url += QLatin1String("?proId=") + encodeQueryValue(proId);
    request.contentType.clear();
    const QJsonArray data = call(request, Body::EncipheredJson).data();
    if (data.isEmpty())
        return {};
    auto contacts = YDKContactListPtr::create(true);
    for (const QJsonValue &element : data) {
        const QJsonObject entry = element.toObject();
        if (entry.value(QLatin1String("isDel")).toBool())
            continue;
        auto *c = new YDKContactInfo;
        c->proId = proId;
        c->cantactId = text(entry, "cantactId");
        c->comType = text(entry, "comType");
        c->company = text(entry, "company");
        c->contactName = text(entry, "contactName");
        c->isDefault = entry.value(QLatin1String("isDefault")).toBool();
        c->position = text(entry, "position");
        c->phone = text(entry, "phone");
        c->memo = text(entry, "memo");
        c->order_index = genericInt(entry.value(QLatin1String("order_index")));
        c->tagName = text(entry, "tagName");
        c->isChanged = entry.value(QLatin1String("isChanged")).toBool();
        c->Mail = text(entry, "Mail");
        c->QQ = text(entry, "QQ");
        contacts->append(c);
    }
    return contacts;
}

int YDKServerManager::getContactListByPosition(const QString &proId, const QString &position)
{
    Request request = get(kPathGetContactListAtPosition, {encodeQueryValue(proId), encodeQueryValue(position)});
    request.contentType.clear();
    request.userInput = true;
    const Reply reply = call(request, Body::EncipheredJson);
    return reply.confirmed() ? reply.data().size() : -1;
}

QString YDKServerManager::addContact(const YDKContactInfo &contact)
{
    Request request = post(kPathAddContact);
    request.body = formBody({{"proid", contact.proId}, {"json", contactJson(contact)}});
    const Reply reply = call(request, Body::EncipheredJson);
    qCDebug(lcServices) << reply.networkError;
    if (!reply.reached())
        return QString();
    if (!reply.confirmed())
        return QStringLiteral("");
    return QString(QLatin1String("") + text(reply.root, "contactid"));
}

int YDKServerManager::editContact(const YDKContactInfo &c)
{
    Request request = post(kPathEditContact);
    request.body = formBody({{"id", c.cantactId}, {"name", c.contactName}, {"phone", c.phone}, {"pos", c.position},
        {"isdefault", flagText(c.isDefault)}, {"company", c.company}, {"comType", c.comType}, {"memo", c.memo},
        {"order", QString::number(c.order_index)}, {"isChanged", flagText(c.isChanged)}, {"tagName", c.tagName},
        {"mail", c.Mail}, {"qq", c.QQ}});
    const Reply reply = call(request, Body::Json);
    // outcome() counts an unreached service as 0; a store that was never sent is a failure.
    return reply.reached() ? reply.outcome() : -1;
}

int YDKServerManager::deleteContact(const QString &contactId)
{
    Request request = post(kPathDelContact);
    request.body = formBody({{"id", contactId}});
    const Reply reply = call(request, Body::Json);
    qCDebug(lcServices) << reply.networkError;
    return reply.outcome();
}
