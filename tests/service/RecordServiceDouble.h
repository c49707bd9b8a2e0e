// The operation-record endpoint "/v1/do" on 127.0.0.1, served from a thread of its own: the
// recorder's probe request blocks the thread that constructs an uploader, so the double must
// answer while the test waits. GETs answer 200; POSTs are logged and answered by script.
#pragma once

#include "DoubleHttpServer.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <memory>

class QThread;

class RecordServiceDouble
{
public:
    enum class Reply { Status, Silent, Drop };
    struct Answer
    {
        Reply reply = Reply::Status;
        int status = 200;
    };

    explicit RecordServiceDouble(quint16 port = 0); // 0: a free port
    ~RecordServiceDouble();

    bool isListening() const { return m_port != 0; }
    QString url() const; // "http://127.0.0.1:<port>/v1/do"

    // Scripted answers for the next POSTs, in order; then every n-th POST (n > 0) gets
    // `failing`, the others `normal`. A delay holds each POST's answer back.
    void queueAnswers(const QList<Answer> &answers);
    void setNormal(Answer answer);
    void failEvery(int n, Answer failing = {Reply::Status, 500});
    void setDelayMs(int ms);
    // Appends every delivered POST body to this file, one line each (the local run keeps the
    // records where a user can read them).
    void keepRecordsIn(const QString &path);

    QList<DoubleHttpRequest> requests() const; // every request, in arrival order
    QList<DoubleHttpRequest> posts() const;
    // The POST bodies answered with a 2xx status.
    QList<QByteArray> deliveredBodies() const;
    int getCount() const;
    // Waits until `count` POSTs arrived; false on the time-out.
    bool waitForPosts(int count, int timeoutMs);

private:
    DoubleHttpResponse answer(const DoubleHttpRequest &request);
    void keep(const QByteArray &body); // under m_mutex

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context; // lives on m_thread, for calls into it
    DoubleHttpServer *m_server = nullptr; // lives on m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QWaitCondition m_arrived;
    QList<DoubleHttpRequest> m_requests;
    QList<QByteArray> m_delivered;
    QList<Answer> m_script;
    Answer m_normal;
    Answer m_failing {Reply::Status, 500};
    int m_failEvery = 0;
    int m_postCount = 0;
    int m_delayMs = 0;
    QString m_keepFile;
};
