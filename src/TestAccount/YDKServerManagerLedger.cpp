// The ledger operations of the document-service client. They fill the ledger model, so they
// are built with it and the service client stays below the ledger subsystem.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"
#include "YDKTestAccountLog.h"

#include "YDKTestAccountModel.h"
#include "YDKUtils.h"
#include "YDKWebEncoding.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

using namespace YDKServerManagerPrivate;

// Loads a project's ledger entries for one lb into the model, in front of any rows already below
// row 0; the model is not cleared here. False covers a missing model, a failed call, a body that
// is not JSON, a state other than 200 and also an empty list, so the result alone does not tell an
// empty ledger from a failure.
bool YDKServerManager::getTestAccountAll(const QString &projid, const QString &lb, YDKTestAccountModel *model)
{
    if (!model)
        return false;
    Request request = get(kPathGetLedgerEntries);
    request.url += QLatin1String("?projid=") + encodeQueryValue(projid) + QLatin1String("&lb=") + encodeQueryValue(lb);
    qCDebug(lcTestAccount).noquote() << "get sytz request All url : " + request.url + QLatin1String("\r\n");
    const Reply reply = call(request, Body::EncipheredJson);
    if (!reply.reached()) {
        qCDebug(lcTestAccount).noquote() << "responce error : " << reply.networkError << reply.errorText;
        return false;
    }
    if (!reply.json) {
        qCDebug(lcTestAccount).noquote() << "responce json error :" + reply.parseError.errorString();
        return false;
    }
    const QJsonValue dataValue = reply.root.value(QLatin1String("data"));
    qCDebug(lcTestAccount).noquote() << "valueData type : " << int(dataValue.type());
    // toArray() gives an empty array for a missing or non-array "data", so the isEmpty() test
    // below catches those too.
    const QJsonArray data = dataValue.toArray();
    if (reply.state != 200 || data.isEmpty())
        return false;

    // Each entry goes in at row 1, below the title row, and pushes the earlier ones down, so the
    // rows end up in the reverse order of the reply. The counter runs down to match: for A, B, C
    // the serials are 3, 2, 1 and the rows read C 1, B 2, A 3.
    int counter = data.size();
    for (const QJsonValue &element : data) {
        const QJsonObject e = element.toObject();
        const QString category = text(e, "lb");
        const QString entryId = text(e, "tzId");
        // An element without category or id is skipped, yet the counter still drops for it, so its
        // serial is left out: without B in a reply of A, B, C, the rows read C 1, A 3.
        if (!category.isEmpty() && !entryId.isEmpty()) {
            model->insertRow(1);
            auto put = [model](int column, const QVariant &value, int role = Qt::EditRole) {
                model->setData(model->index(1, column), value, role);
            };
            auto number = [&e](const char *key) { return genericInt(e.value(QLatin1String(key))); };
            // toBool() is false for anything that is not a JSON boolean, the number 1 or the text
            // "true" included.
            auto flag = [&e](const char *key) { return e.value(QLatin1String(key)).toBool(); };
            // The id sits in the Check column under its own role; updateTestAccount() reads it
            // from there to name the entry.
            put(Check, entryId, RecordId);
            put(Serial, QString::number(counter));
            put(Part, text(e, "bw"));
            put(Quantity, number("num"));
            put(Category, category);
            put(Curing, text(e, "yh"));
            put(SpecimenNo, text(e, "no"));
            put(Size, text(e, "size"));
            put(DesignStrength, text(e, "strength"));
            put(Groups, number("group"));
            // Dates go in with RawEdit, and updateTestAccount() takes them out with RawValue, not
            // through the display role.
            put(MakeDate, text(e, "makeDate"), RawEdit);
            put(Age, number("lq"));
            put(AccTemperature, text(e, "temperature"), TemperatureList);
            put(CheckDate, text(e, "checkDate"), RawEdit);
            put(CheckStatus, flag("isCheck"));
            put(ReportDate, text(e, "reportDate"), RawEdit);
            put(StrengthValue, text(e, "strengthCode"));
            put(Conclusion, flag("isQualified"));
            put(ReportNo, text(e, "reportNo"));
            put(ActualStrength, text(e, "actStreng"));
            put(AddToSummary, flag("isAdd"), Selected);
        }
        --counter;
    }
    return true;
}

// Asks the service to create an empty entry and, once that is confirmed, appends a matching row.
// On false the model is unchanged.
bool YDKServerManager::addTestAccount(const QString &projid, const QString &lb, YDKTestAccountModel *model)
{
    if (!model)
        return false;
    // Taken once, so the date sent and the date put into the new row are the same.
    const QString made = nowString();
    Request request = post(kPathAddLedgerEntry);
    request.body = formBody({{"projid", projid}, {"bw", QString()}, {"num", QString()}, {"lb", lb}, {"yh", QString()},
        {"no", QString()}, {"size", QString()}, {"strength", QString()}, {"group", QString()}, {"make_date", made},
        {"lq", QString()}, {"temperature", QString()}, {"check_date", QString()}, {"is_check", QStringLiteral("0")},
        {"report_date", QString()}, {"strength_code", QString()}, {"is_qualified", QStringLiteral("0")},
        {"report_no", QString()}, {"actStreng", QString()}, {"is_add", QStringLiteral("0")}});
    qCDebug(lcTestAccount).noquote() << "add sytz request url : " + request.url;
    qCDebug(lcTestAccount).noquote() << "add sytz request param : " + QString::fromUtf8(request.body);
    const Reply reply = call(request, Body::Json);
    qCDebug(lcTestAccount) << reply.networkError;
    if (!reply.reached())
        return false;
    qCDebug(lcTestAccount).noquote() << "add sytz responce : " + QString::fromUtf8(reply.body);
    // Only an entry the service created gets a row: a refusal would show a phantom entry.
    if (!reply.confirmed())
        return false;

    // Row 0 is the title row, so the old row count is both the new row's index and its serial:
    // with three entries the count is 4, and the new one becomes row 4 with serial 4.
    const int row = model->rowCount();
    model->insertRow(row);
    auto put = [model, row](int column, const QVariant &value, int role = Qt::EditRole) {
        model->setData(model->index(row, column), value, role);
    };
    const QString empty = QStringLiteral("");
    put(Check, text(reply.root, "sytzid"), RecordId);
    put(Serial, row);
    put(Part, empty);
    put(Quantity, 0);
    put(Category, lb);
    for (int column : {Curing, SpecimenNo, Size, DesignStrength})
        put(column, empty);
    put(Groups, 0);
    put(MakeDate, made, RawEdit);
    put(Age, empty);
    put(AccTemperature, empty, TemperatureList);
    put(CheckDate, empty, RawEdit);
    put(ReportDate, empty, RawEdit);
    put(CheckStatus, false);
    put(Conclusion, false);
    for (int column : {StrengthValue, ReportNo, ActualStrength})
        put(column, empty);
    put(AddToSummary, false, Selected);
    return true;
}

namespace {

// The stored date as the service takes it: a date gets its midnight, a stored date and time
// goes as it is, and an empty date stays empty.
QString wireDate(const QString &stored)
{
    if (stored.isEmpty() || QDateTime::fromString(stored, kWireDateTime).isValid())
        return stored;
    // For example, "2024-05-01" becomes "2024-05-01 00:00:00".
    return stored + QLatin1String(" 00:00:00");
}

} // namespace

// Sends the whole row, not just changed cells, so the model must hold the edited values before
// this is called. The model itself is only read. The first argument is ignored.
bool YDKServerManager::updateTestAccount(const QString &unused, int row, YDKTestAccountModel *model)
{
    Q_UNUSED(unused)
    // Only an entry row names an entry; the title row or a row past the end would send an
    // entry without id.
    if (!model || row < 1 || row >= model->rowCount())
        return false;
    auto value = [model, row](int column, int role) { return model->data(model->index(row, column), role); };
    auto shown = [&value](int column) { return value(column, Qt::DisplayRole).toString(); };
    auto date = [&value](int column) { return wireDate(value(column, RawValue).toString()); };
    Request request = post(kPathEditLedgerEntry);
    // Each kind of cell needs its own role: texts and counts as displayed, dates raw through
    // wireDate(), the temperature through TemperatureList and flags as booleans. For the summary
    // mark, toInt() > 0 accepts a true, which converts to 1, and likewise a Qt::Checked, which is
    // 2.
    request.body
        = formBody({{"sytzid", value(Check, RecordId).toString()}, {"bw", shown(Part)}, {"num", shown(Quantity)},
            {"lb", shown(Category)}, {"yh", shown(Curing)}, {"no", shown(SpecimenNo)}, {"size", shown(Size)},
            {"strength", shown(DesignStrength)}, {"group", shown(Groups)}, {"make_date", date(MakeDate)},
            {"lq", shown(Age)}, {"temperature", value(AccTemperature, TemperatureList).toString()},
            {"check_date", date(CheckDate)}, {"is_check", flagText(value(CheckStatus, Qt::EditRole).toBool())},
            {"report_date", date(ReportDate)}, {"strength_code", shown(StrengthValue)},
            {"is_qualified", flagText(value(Conclusion, Qt::EditRole).toBool())}, {"report_no", shown(ReportNo)},
            {"actStreng", shown(ActualStrength)}, {"is_add", flagText(value(AddToSummary, Selected).toInt() > 0)}});
    qCDebug(lcTestAccount).noquote() << "updata sytz request url : " + request.url;
    qCDebug(lcTestAccount).noquote() << "updata sytz request param : " + QString::fromUtf8(request.body);
    const Reply reply = call(request, Body::Json);
    if (!reply.reached()) {
        qCDebug(lcTestAccount).noquote() << "updata sytz responce error :" << reply.networkError << reply.errorText;
        return false;
    }
    qCDebug(lcTestAccount).noquote() << "updata sytz responce : " + QString::fromUtf8(reply.body);
    // Nothing is read from the reply's fields here, so a bare OK is enough; addTestAccount() needs
    // the new id and takes only a confirmed reply.
    return reply.confirmed() || reply.bareOk();
}

// Deletes the entry at the service alone: no model is involved, so removing the row is up to the
// caller.
bool YDKServerManager::delTestAccount(const QString &sytzid)
{
    Request request = post(kPathDelLedgerEntry);
    request.body = formBody({{"sytzid", sytzid}});
    const Reply reply = call(request, Body::Json);
    if (!reply.reached()) {
        qCDebug(lcTestAccount).noquote() << "del responce error :" << reply.networkError
                                         << reply.errorText + QLatin1String("\r\n");
        return false;
    }
    return reply.confirmed() || reply.bareOk();
}
