// The document service's operations on a project's binding to an enterprise. The service takes
// these without the token header.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"
#include "YDKServicesLog.h"

#include "YDKWebEncoding.h"

#include <QDebug>
#include <QJsonArray>

using namespace YDKServerManagerPrivate;

ProjBindInfo YDKServerManager::checkProjBinded(const QString &proId)
{
    ProjBindInfo info;
    Request request = get(kPathFindCompanyIdByProId, {encodeQueryValue(proId)});
    request.withToken = false;
    const Reply reply = call(request, Body::EncipheredJson);
    if (!reply.reached()) {
        qCDebug(lcServices) << reply.networkError;
        return info;
    }
    // A "sum" that does not count the list means a list cut short.
    const QJsonArray data = reply.data();
    if (data.isEmpty() || data.size() != textToInt(reply.root, "sum"))
        return info;
    const QJsonObject first = data.at(0).toObject();
    info.operate_type = textToInt(first, "operate_type");
    info.company_id = text(first, "company_id");
    return info;
}

bool YDKServerManager::bindCompanyProject(
    const QString &proId, const QString &projectName, const QString &telephone, const QString &companyId)
{
    Request request = post(kPathBindCompanyProject,
        {encodeQueryValue(companyId), encodeQueryValue(proId), QStringLiteral("1"), encodeQueryValue(telephone),
            encodeQueryValue(projectName)});
    request.withToken = false;
    return call(request, Body::Json).confirmed();
}

bool YDKServerManager::unbindCompanyProject(const QString &proId, const QString &companyId)
{
    Request request
        = post(kPathUnbindCompanyProject, {encodeQueryValue(companyId), encodeQueryValue(proId), QStringLiteral("4")});
    request.withToken = false;
    return call(request, Body::Json).confirmed();
}
