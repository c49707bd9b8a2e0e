#include "RVNApplication.h"
#include "RVNException.h"

#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {
QStringList shownPrompts;
void recordPrompt(const QString &text, QWidget *)
{
    shownPrompts << text;
}

// Stands for the engine loader's exception, which derives the same way.
class DerivedException : public RVNException
{
public:
    using RVNException::RVNException;
};

class Thrower : public QObject
{
    Q_OBJECT
public:
    enum Kind { Library, Derived, Foreign };
    Kind kind = Library;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        switch (kind) {
        case Library: raiseRVNException(QStringLiteral("文件打开失败"), -1);
        case Derived: throw DerivedException(QStringLiteral("derived"), -1);
        case Foreign: throw std::runtime_error("foreign");
        }
        return true;
    }
};
} // namespace

class tst_Application : public QObject
{
    Q_OBJECT
private slots:
    void init() { shownPrompts.clear(); }
    void libraryExceptionsAreShown_data();
    void libraryExceptionsAreShown();
    void otherExceptionsPass();
    void workerThreadOnlyLogs();
    void raiseGivesMessageAndCode();
};

void tst_Application::libraryExceptionsAreShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("RVNException") << int(Thrower::Library) << QStringLiteral("文件打开失败");
    QTest::newRow("derived") << int(Thrower::Derived) << QStringLiteral("derived");
}

void tst_Application::libraryExceptionsAreShown()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    Thrower thrower;
    thrower.kind = Thrower::Kind(kind);
    // Posted, so the throw happens under the running event loop; the loop must go on.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    bool loopWentOn = false;
    QTimer::singleShot(0, [&] { loopWentOn = true; });
    QTRY_VERIFY_WITH_TIMEOUT(loopWentOn, 10000);
    QCOMPARE(shownPrompts, QStringList {message});
    QEvent direct(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &direct), false);
}

void tst_Application::otherExceptionsPass()
{
    Thrower thrower;
    thrower.kind = Thrower::Foreign;
    QEvent event(QEvent::User);
    QVERIFY_EXCEPTION_THROWN(QCoreApplication::sendEvent(&thrower, &event), std::runtime_error);
    QVERIFY(shownPrompts.isEmpty());
}

void tst_Application::workerThreadOnlyLogs()
{
    QThread worker;
    worker.start();
    Thrower thrower;
    thrower.moveToThread(&worker);
    QTest::ignoreMessage(QtWarningMsg, "Unhandled RVNException in a worker thread: 文件打开失败");
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // Queued behind the posted event, so the throw has been handled when this returns.
    QMetaObject::invokeMethod(
        &thrower, [&] { thrower.moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    QVERIFY(shownPrompts.isEmpty());
}

void tst_Application::raiseGivesMessageAndCode()
{
    try {
        raiseRVNException(QString(), -1);
    } catch (const RVNException &e) {
        QVERIFY(e.message().isEmpty());
        QCOMPARE(e.code(), -1);
        return;
    }
    QFAIL("no exception");
}

int main(int argc, char **argv)
{
    RVNApplication app(argc, argv);
    setPromptMessageHandler(&recordPrompt);
    tst_Application test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
