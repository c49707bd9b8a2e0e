// The service double with a user's projects, a logged-in session and captured operation
// records, for the backstage page tests.
#pragma once

#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKMemberWebApi.h"
#include "YDKProjectManager.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKServerManager.h"
#include "YDKUserSession.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Call start() once, reset() before each test, finish() after it and finishAll() at the end of the
// run. The overrides, hook and session are process-wide, so two fixtures must not be in use at
// once.
class BackstageFixture
{
public:
    static QString apiPath(const char *operation)
    {
        return QStringLiteral("/api/v2/interface/proj/") + QLatin1String(operation);
    }

    // Points the program folder and both service addresses at the double, then writes the public
    // key into that folder. A false result means that the tests have no usable service.
    bool start()
    {
        if (!m_double.start() || !m_programDir.isValid())
            return false;
        platform::setProgramFolderOverride(m_programDir.path());
        // The temporary byte arrays live until the end of the whole call, so the pointer from
        // constData() stays valid for it.
        qputenv(
            serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
        qputenv(serviceUrlVariable(YDKService::Member).toLatin1().constData(), m_double.member().baseUrl().toLatin1());
        return m_double.writePublicKey(m_programDir.path());
    }

    // A fresh store with the user's projects and a fresh session; records are captured.
    void reset(const QList<DocumentStore::Project> &projects)
    {
        YDKProjectManager::release();
        // An upload the last test's close gave up on may have reached the double unread: it is
        // answered from that test's store, not from this one's.
        m_double.serveArrived();
        // This destroys the previous store, so leftover requests must have been answered before
        // it.
        m_store.reset(new DocumentStore);
        for (const DocumentStore::Project &p : projects)
            m_store->addProject(p);
        m_store->install(m_double.document());
        // Cleared after the leftovers were served, so that callsTo() counts the new test's
        // requests alone.
        m_double.document().clearCalls();
        m_double.member().clearCalls();
        YDKUserSession *session = YDKUserSession::current();
        session->setUserName(QStringLiteral("zhang"));
        session->setUserId(QStringLiteral("u1"));
        session->markLoggedIn();
        records.clear();
        YDKPublicUserDataLogUtils::setRecordHook([this](const QStringList &values) { records.append(values); });
    }

    void finish()
    {
        // The hook captures this fixture and must not outlive it.
        YDKPublicUserDataLogUtils::setRecordHook(nullptr);
        YDKProjectManager::release();
        YDKUserSession::releaseCurrent();
    }

    // Static because it touches process-wide state alone. It belongs after the last finish().
    static void finishAll()
    {
        YDKServerManager::releaseInstance();
        YDKMemberWebApi::releaseInstance();
        platform::setProgramFolderOverride(QString());
    }

    // The user id matches the one reset() gives the session, and the creation time is fixed, so
    // results do not depend on the clock.
    static DocumentStore::Project project(const QString &id, const QString &name,
        const QString &province = QStringLiteral("河北省"), const QString &discipline = QStringLiteral("建筑工程"))
    {
        DocumentStore::Project p;
        p.id = id;
        p.userId = QStringLiteral("u1");
        p.name = name;
        p.province = province;
        p.discipline = discipline;
        p.created = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        return p;
    }

    // Returns copies in the order the double lists them. The path must match in full, so build it
    // with apiPath().
    QList<DocumentCall> callsOf(const QString &path)
    {
        QList<DocumentCall> calls;
        for (const DocumentCall &call : m_double.document().calls()) {
            if (QString::fromUtf8(call.request.path) == path)
                calls << call;
        }
        return calls;
    }
    int callsTo(const QString &path) { return callsOf(path).size(); }

    ServiceDouble m_double;
    QTemporaryDir m_programDir;
    std::unique_ptr<DocumentStore> m_store;
    QList<QStringList> records;
};
