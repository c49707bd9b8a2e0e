// The document store's contacts, project works and positions, and test-ledger entries.
#include "DocumentStore.h"

#include "DocumentStore_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace documentstore;

// Puts a contact straight into the store, without the project check and key mapping of the
// addContact request. The entry must already use the reply's key names: editContact and delContact
// find it by "cantactId", the position list by "position" and "isDel".
void DocumentStore::addContact(const QString &projectId, const QJsonObject &entry)
{
    m_contacts.append({projectId, entry});
}

// Each handler captures this and reads m_contacts when a request comes, so contacts added after
// the installation are served too, and the store must outlive the handlers.
void DocumentStore::installContacts(DocumentServiceDouble &service)
{
    using R = const DoubleHttpRequest &;
    const QString contact = kApi + QLatin1String("contact/");
    // There is no isDel test here, so contacts marked deleted are listed too. A project without
    // contacts gets "200" and an empty array.
    answerJson(service, contact + "getContactList", Encoding::Aes128, [this](R r) {
        const Project *p = project(r.queryValue(QStringLiteral("proId")));
        if (!p || p->deleted)
            return state("500");
        QJsonArray data;
        for (const Contact &c : qAsConst(m_contacts)) {
            if (c.projectId == p->id)
                data.append(c.entry);
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });
    // Unlike the full list, this one leaves out contacts marked deleted. The project only has to
    // exist; its own deleted mark isn't looked at.
    answerJson(service, contact + "getContactList/position", Encoding::Aes128, [this](R r) {
        const QString projectId = r.queryValue(QStringLiteral("proid"));
        const QString position = r.queryValue(QStringLiteral("pos"));
        if (!project(projectId))
            return state("500");
        QJsonArray data;
        for (const Contact &c : qAsConst(m_contacts)) {
            if (c.projectId == projectId && !c.entry.value(QLatin1String("isDel")).toBool()
                && c.entry.value(QLatin1String("position")).toString() == position)
                data.append(c.entry);
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });
    answerJson(service, contact + "addContact", Encoding::Aes128, [this](R r) {
        const Project *p = project(r.formValue(QStringLiteral("proid")));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.formValue(QStringLiteral("json")).toUtf8(), &error);
        if (!p || p->deleted || error.error != QJsonParseError::NoError || !doc.isObject())
            return state("400");
        const QJsonObject in = doc.object();
        // toString() gives an empty text for a value that isn't a JSON string: {"order": 3} is
        // kept as order_index "" and {"isdefault": true} as isDefault false. Only the quoted "3"
        // and "true" come through.
        auto value = [&in](const char *key) { return in.value(QLatin1String(key)).toString(); };
        const QString id = newId("contact-");
        // The lists send the stored object unchanged, so its keys are the reply format and differ
        // from the request's: name becomes contactName, pos becomes position, order becomes
        // order_index.
        QJsonObject entry {{"cantactId", id}, {"comType", value("comType")}, {"company", value("company")},
            {"contactName", value("name")}, {"isDefault", value("isdefault") == QLatin1String("true")},
            {"position", value("pos")}, {"phone", value("phone")}, {"memo", value("memo")},
            {"order_index", value("order")}, {"tagName", value("tagName")},
            {"isChanged", value("isChanged") == QLatin1String("true")}, {"Mail", value("mail")}, {"QQ", value("qq")},
            {"isDel", false}};
        m_contacts.append({p->id, entry});
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("contactid"), id);
        return reply;
    });
    answerJson(service, contact + "editContact", Encoding::Plain, [this](R r) {
        const QString id = r.formValue(QStringLiteral("id"));
        for (Contact &c : m_contacts) {
            if (c.entry.value(QLatin1String("cantactId")).toString() != id)
                continue;
            if (c.entry.value(QLatin1String("isDel")).toBool())
                return state("300");
            auto form = [&r](const char *key) { return r.formValue(QLatin1String(key)); };
            // Every editable field is overwritten, whether the form has it or not. formValue
            // returns an empty text for a missing key, so a form without "memo" clears the memo
            // and one without "isdefault" sets isDefault to false; the caller has to send the
            // whole contact.
            c.entry.insert(QStringLiteral("contactName"), form("name"));
            c.entry.insert(QStringLiteral("phone"), form("phone"));
            c.entry.insert(QStringLiteral("position"), form("pos"));
            c.entry.insert(QStringLiteral("isDefault"), form("isdefault") == QLatin1String("true"));
            c.entry.insert(QStringLiteral("company"), form("company"));
            c.entry.insert(QStringLiteral("comType"), form("comType"));
            c.entry.insert(QStringLiteral("memo"), form("memo"));
            c.entry.insert(QStringLiteral("order_index"), form("order"));
            c.entry.insert(QStringLiteral("isChanged"), form("isChanged") == QLatin1String("true"));
            c.entry.insert(QStringLiteral("tagName"), form("tagName"));
            c.entry.insert(QStringLiteral("Mail"), form("mail"));
            c.entry.insert(QStringLiteral("QQ"), form("qq"));
            return state("200");
        }
        return state("500");
    });
    answerJson(service, contact + "delContact", Encoding::Plain, [this](R r) {
        const QString id = r.formValue(QStringLiteral("id"));
        for (Contact &c : m_contacts) {
            if (c.entry.value(QLatin1String("cantactId")).toString() != id)
                continue;
            // The service keeps deleted contacts, marked.
            if (c.entry.value(QLatin1String("isDel")).toBool())
                return state("300");
            // With the entry kept, a second delContact or a later editContact answers "300"
            // instead of the "500" for an unknown id.
            c.entry.insert(QStringLiteral("isDel"), true);
            return state("200");
        }
        return state("500");
    });
}

// Serves createProWork and updateProWork, which send the same fields in the query string. A fresh
// Work is filled first; create then checks the project and appends it, while update puts it in
// place of the work whose id the query names.
QJsonObject DocumentStore::storeWork(const DoubleHttpRequest &r, bool create)
{
    Work w;
    auto query = [&r](const char *key) { return r.queryValue(QLatin1String(key)); };
    w.division = query("division");
    w.subDivision = query("sub_division");
    w.breakDown = query("break_down");
    w.workPosition = query("work_position");
    w.createDate = query("create_date");
    w.endDate = query("end_date");
    w.tableId = query("table_id");
    w.relationTables = query("relation_tables");
    if (create) {
        w.projectId = query("pro_id");
        const Project *p = project(w.projectId);
        // A position of blanks alone trims to nothing and is refused like an empty one. The check
        // comes before newId, so a refused work takes no id.
        if (!p || p->deleted || w.workPosition.trimmed().isEmpty())
            return state("500");
        w.id = newId("work-");
        m_works.append(w);
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("id"), w.id);
        return reply;
    }
    for (Work &old : m_works) {
        if (old.id == query("id")) {
            // The whole struct is replaced, so id and project are carried over first; without them
            // the work could no longer be found by id or listed for its project. The other fields
            // come from the query alone, and one left out there ends up empty.
            w.id = old.id;
            w.projectId = old.projectId;
            old = w;
            return state("200");
        }
    }
    return state("500");
}

void DocumentStore::installWorks(DocumentServiceDouble &service)
{
    using R = const DoubleHttpRequest &;
    const QString proj = kApi + QLatin1String("proj/");
    answerJson(service, proj + "createProWork", Encoding::Aes128, [this](R r) { return storeWork(r, true); });
    answerJson(service, proj + "updateProWork", Encoding::Plain, [this](R r) { return storeWork(r, false); });
    answerJson(service, proj + "delProWork", Encoding::Aes128, [this](R r) {
        const QString id = r.queryValue(QStringLiteral("id"));
        const auto it = std::find_if(m_works.begin(), m_works.end(), [&](const Work &w) { return w.id == id; });
        if (it == m_works.end())
            return state("500");
        // Works are removed for good, unlike contacts, so deleting the same id again gives "500".
        m_works.erase(it);
        return state("200");
    });
    answerJson(service, proj + "getProWorkList", Encoding::Aes128, [this](R r) {
        const Project *p = project(r.queryValue(QStringLiteral("pro_id")));
        if (!p || p->deleted)
            return state("500");
        QJsonArray data;
        for (const Work &w : qAsConst(m_works)) {
            if (w.projectId != p->id)
                continue;
            data.append(QJsonObject {{"id", w.id}, {"pro_id", w.projectId}, {"Division", w.division},
                {"SubDivision", w.subDivision}, {"BreakDown", w.breakDown}, {"WorkPosition", w.workPosition},
                {"table_id", w.tableId}, {"RelationTables", w.relationTables}, {"create_date", w.createDate},
                {"end_date", w.endDate}});
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("sum"), QString::number(data.size()));
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });

    answerJson(service, kApi + "createPosition", Encoding::Plain, [this](R r) {
        const QString projectId = r.formValue(QStringLiteral("id"));
        const QJsonDocument doc = QJsonDocument::fromJson(r.formValue(QStringLiteral("json")).toUtf8());
        const Project *p = project(projectId);
        if (!p || p->deleted || !doc.isObject() || doc.object().value(QLatin1String("name")).toString().isEmpty())
            return state("500");
        // The object is stored as sent and getPosition returns it in that form. operator[] makes
        // the project's list on its first position, and delPosition/all uses contains() to see
        // whether there is such a list.
        m_commonPositions[projectId].append(doc.object());
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("contactid"), newId("common-"));
        return reply;
    });
    answerJson(service, kApi + "delPosition/all", Encoding::Plain, [this](R r) {
        const QString projectId = r.queryValue(QStringLiteral("proid"));
        if (!project(projectId))
            return state("500");
        if (!m_commonPositions.contains(projectId))
            return state("300");
        // The key goes with the list, so a second call answers "300" until a new position is
        // created.
        m_commonPositions.remove(projectId);
        return state("200");
    });
    answerJson(service, kApi + "getPosition", Encoding::Aes128, [this](R r) {
        const QString kind = r.queryValue(QStringLiteral("cj"));
        QJsonArray data;
        // value() yields an empty list for an unknown project or one without positions, so both
        // get "200" with empty data, not "500".
        for (const QJsonObject &position : m_commonPositions.value(r.queryValue(QStringLiteral("proid")))) {
            if (position.value(QLatin1String("floor")).toString() == kind)
                data.append(position);
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });
}

namespace {

// Request key -> reply key of a ledger entry; flags travel as words or "0" and come back as
// JSON booleans.
struct LedgerKey
{
    const char *request;
    const char *reply;
    bool flag;
};

// One table drives both directions: readFields stores each value under the request key, and
// getInfo_all looks it up by that key and sends it under the reply key. An is_check of "1" thus
// goes out as isCheck true, while a num of "7" stays the text "7".
const LedgerKey kLedgerKeys[] = {{"bw", "bw", false}, {"num", "num", false}, {"lb", "lb", false}, {"yh", "yh", false},
    {"no", "no", false}, {"size", "size", false}, {"strength", "strength", false}, {"group", "group", false},
    {"make_date", "makeDate", false}, {"lq", "lq", false}, {"temperature", "temperature", false},
    {"check_date", "checkDate", false}, {"is_check", "isCheck", true}, {"report_date", "reportDate", false},
    {"strength_code", "strengthCode", false}, {"is_qualified", "isQualified", true}, {"report_no", "reportNo", false},
    {"actStreng", "actStreng", false}, {"is_add", "isAdd", true}};

} // namespace

// Skips the project and "lb" checks of the add request. The keys of fields have to be the request
// names, make_date and not makeDate, since getInfo_all looks them up that way. The returned id is
// what editInfo and delInfo take as sytzid.
QString DocumentStore::addLedgerEntry(const QString &projectId, const QHash<QString, QString> &fields)
{
    LedgerEntry entry;
    entry.id = newId("sytz-");
    entry.projectId = projectId;
    entry.fields = fields;
    m_ledger.append(entry);
    return entry.id;
}

void DocumentStore::installLedger(DocumentServiceDouble &service)
{
    using R = const DoubleHttpRequest &;
    const QString sytz = kApi + QLatin1String("sytz/");
    // Reads every key of the table, so an absent form field is stored as an empty text. The
    // handlers below copy this lambda, because they are called after installLedger has returned
    // and its locals are gone.
    auto readFields = [](R r) {
        QHash<QString, QString> fields;
        for (const LedgerKey &key : kLedgerKeys)
            fields.insert(QLatin1String(key.request), r.formValue(QLatin1String(key.request)));
        return fields;
    };
    answerJson(service, sytz + "add", Encoding::Plain, [this, readFields](R r) {
        LedgerEntry entry;
        entry.projectId = r.formValue(QStringLiteral("projid"));
        entry.fields = readFields(r);
        const Project *p = project(entry.projectId);
        // "lb" is required because getInfo_all selects entries by it.
        if (!p || p->deleted || entry.fields.value(QStringLiteral("lb")).isEmpty())
            return state("500");
        entry.id = newId("sytz-");
        m_ledger.append(entry);
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("sytzid"), entry.id);
        return reply;
    });
    answerJson(service, sytz + "editInfo", Encoding::Plain, [this, readFields](R r) {
        const QString id = r.formValue(QStringLiteral("sytzid"));
        for (LedgerEntry &entry : m_ledger) {
            if (entry.id == id) {
                // All fields are replaced at once, so those missing in the form are emptied; the
                // id and project stay. A changed "lb" moves the entry to the list for that value.
                entry.fields = readFields(r);
                return state("200");
            }
        }
        return state("500");
    });
    answerJson(service, sytz + "delInfo", Encoding::Plain, [this](R r) {
        const QString id = r.formValue(QStringLiteral("sytzid"));
        const auto it
            = std::find_if(m_ledger.begin(), m_ledger.end(), [&](const LedgerEntry &e) { return e.id == id; });
        if (it == m_ledger.end())
            return state("500");
        m_ledger.erase(it);
        return state("200");
    });
    answerJson(service, sytz + "getInfo_all", Encoding::Aes128, [this](R r) {
        const QString projectId = r.queryValue(QStringLiteral("projid"));
        const QString material = r.queryValue(QStringLiteral("lb"));
        if (!project(projectId))
            return state("500");
        QJsonArray data;
        for (const LedgerEntry &entry : qAsConst(m_ledger)) {
            if (entry.projectId != projectId || entry.fields.value(QStringLiteral("lb")) != material)
                continue;
            QJsonObject object {{"tzId", entry.id}};
            for (const LedgerKey &key : kLedgerKeys) {
                const QString value = entry.fields.value(QLatin1String(key.request));
                // Only "true" and "1" count as true; "0", "TRUE" and an empty text all give false.
                if (key.flag)
                    object.insert(
                        QLatin1String(key.reply), value == QLatin1String("true") || value == QLatin1String("1"));
                else
                    object.insert(QLatin1String(key.reply), value);
            }
            // The service lists the newest entry first; the program numbers the entries from the
            // last element up, so the first entry made keeps serial 1.
            data.prepend(object);
        }
        QJsonObject reply = state("200");
        reply.insert(QStringLiteral("data"), data);
        return reply;
    });
}
