/*
 * Answers HTTP requests on a separate thread, choosing each POST's reply from a queue first and
 * then from the every-n-th rule. The constructor and destructor run code on that thread through
 * m_context and block until it is done. m_mutex guards the logs, the script and the settings,
 * which the test changes while the server is answering. answer() wakes waitForPosts() through
 * m_arrived as soon as a POST is logged.
 */
#include "RecordServiceDouble.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

RecordServiceDouble::RecordServiceDouble(quint16 port)
    : m_thread(std::make_unique<QThread>())
    , m_context(std::make_unique<QObject>())
{
    // Functors invoked with m_context run on the thread it lives on, so the server is created and
    // deleted there.
    m_context->moveToThread(m_thread.get());
    m_thread->start();
    // Blocks until listen() has been tried, so m_port is final when the constructor returns; it
    // stays 0 on failure.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, port] {
            m_server = new DoubleHttpServer;
            m_server->setFallback([this](const DoubleHttpRequest &request) { return answer(request); });
            if (m_server->listen(port))
                m_port = m_server->port();
        },
        Qt::BlockingQueuedConnection);
}

RecordServiceDouble::~RecordServiceDouble()
{
    // The server must go while its thread's event loop still runs; after quit() this blocking call
    // would never be answered.
    QMetaObject::invokeMethod(
        m_context.get(), [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QString RecordServiceDouble::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/v1/do").arg(m_port);
}

void RecordServiceDouble::queueAnswers(const QList<Answer> &answers)
{
    QMutexLocker lock(&m_mutex);
    m_script += answers;
}

void RecordServiceDouble::setNormal(Answer answer)
{
    QMutexLocker lock(&m_mutex);
    m_normal = answer;
}

// An n of 0 or less turns the rule off.
void RecordServiceDouble::failEvery(int n, Answer failing)
{
    QMutexLocker lock(&m_mutex);
    m_failEvery = n;
    m_failing = failing;
}

void RecordServiceDouble::setDelayMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = ms;
}

void RecordServiceDouble::keepRecordsIn(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_keepFile = path;
}

void RecordServiceDouble::keep(const QByteArray &body)
{
    if (m_keepFile.isEmpty())
        return;
    QFile file(m_keepFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning("cannot keep an operation record in %s", qPrintable(m_keepFile));
        return;
    }
    // A compact body keeps one record per line; anything else has its line breaks escaped.
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    QByteArray line = error.error == QJsonParseError::NoError ? json.toJson(QJsonDocument::Compact) : body;
    // Escapes before the closing line break is added, so that one stays real.
    line.replace('\r', "\\r").replace('\n', "\\n");
    file.write(line + '\n');
}

QList<DoubleHttpRequest> RecordServiceDouble::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<DoubleHttpRequest> RecordServiceDouble::posts() const
{
    QList<DoubleHttpRequest> out;
    // requests() returns a copy made under the lock. Taking m_mutex here as well would deadlock,
    // since it is not recursive.
    for (const DoubleHttpRequest &r : requests())
        if (r.method == "POST")
            out.append(r);
    return out;
}

QList<QByteArray> RecordServiceDouble::deliveredBodies() const
{
    QMutexLocker lock(&m_mutex);
    return m_delivered;
}

int RecordServiceDouble::getCount() const
{
    return requests().size() - posts().size();
}

// Counts POSTs to "/v1/do" since the start, and the deadline covers the whole wait, not each
// wake-up.
bool RecordServiceDouble::waitForPosts(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_postCount < count) {
        if (!m_arrived.wait(&m_mutex, deadline))
            return m_postCount >= count;
    }
    return true;
}

DoubleHttpResponse RecordServiceDouble::answer(const DoubleHttpRequest &request)
{
    Answer chosen;
    int delay = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        // Requests other than a POST to "/v1/do" are logged but use up no scripted answer.
        if (request.method != "POST" || request.path != "/v1/do")
            return DoubleHttpResponse::withBody("ok", request.path == "/v1/do" ? 200 : 404);
        ++m_postCount;
        if (!m_script.isEmpty())
            chosen = m_script.takeFirst();
        else
            chosen = m_failEvery > 0 && m_postCount % m_failEvery == 0 ? m_failing : m_normal;
        delay = m_delayMs;
        // Silent and Drop do not count as delivered, although their status defaults to 200.
        if (chosen.reply == Reply::Status && chosen.status >= 200 && chosen.status < 300) {
            m_delivered.append(request.body);
            keep(request.body);
        }
        // Wakes before the delay, so a test can act while the answer is still held back.
        m_arrived.wakeAll();
    }
    // Sleeps without the lock, so the test can read the logs meanwhile.
    if (delay > 0)
        QThread::msleep(delay);
    switch (chosen.reply) {
    case Reply::Silent: return DoubleHttpResponse::silent();
    case Reply::Drop: {
        DoubleHttpResponse r = DoubleHttpResponse::withBody("truncated body");
        r.dropAfter = 3;
        return r;
    }
    case Reply::Status: break;
    }
    return DoubleHttpResponse::withBody("{}", chosen.status);
}
