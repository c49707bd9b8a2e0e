// The worker's parameters for a run against a started update service double, whose package
// server also answers the connectivity probe.
#pragma once

#include "UpdateParams.h"
#include "UpdateServiceDouble.h"

#include <QByteArray>
#include <QString>

namespace packagetest {

inline hopvane::UpdateParams paramsAgainst(UpdateServiceDouble &service)
{
    qputenv("YDK_CONNECTIVITY_PROBE", "127.0.0.1:" + QByteArray::number(service.packages().port()));
    hopvane::UpdateParams params;
    params.appId = 5;
    params.areaId = 28;
    params.version = L"1.0.4.65";
    params.serverUrl = QString::fromLatin1(service.baseUrl()).toStdWString();
    params.userInfo = L"{}";
    return params;
}

} // namespace packagetest
