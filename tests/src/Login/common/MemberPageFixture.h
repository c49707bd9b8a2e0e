// The member double in-process with a scratch program folder, for the user-centre page tests:
// start it once per test case, and read back what each member path received.
#pragma once

#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKMemberWebApi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class MemberPageFixture
{
public:
    // The data engine comes from the build (VKP_ENGINE_LIBRARY), the member service is the double.
    bool start()
    {
        qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
        if (!m_double.start() || !m_folder.isValid())
            return false;
        platform::setProgramFolderOverride(m_folder.path());
        qputenv(serviceUrlVariable(YDKService::Member).toLatin1().constData(), m_double.member().baseUrl().toLatin1());
        return m_double.writePublicKey(m_folder.path());
    }

    void finish()
    {
        YDKMemberWebApi::releaseInstance();
        platform::setProgramFolderOverride(QString());
    }

    MemberServiceDouble &member() { return m_double.member(); }

    QList<MemberCall> callsTo(const QString &path)
    {
        QList<MemberCall> calls;
        for (const MemberCall &c : m_double.member().calls()) {
            if (c.request.path == path)
                calls.append(c);
        }
        return calls;
    }

    // The JSON of the last request to the path; empty when there was none.
    QJsonObject sentTo(const QString &path)
    {
        const QList<MemberCall> calls = callsTo(path);
        return calls.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(calls.last().json).object();
    }

private:
    ServiceDouble m_double;
    QTemporaryDir m_folder;
};
