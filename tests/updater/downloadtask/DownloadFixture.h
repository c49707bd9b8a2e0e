// What the download tests share: the package double on 127.0.0.1 as update service and
// connectivity probe, a scratch folder, and the callbacks recorded per task.
#pragma once

#include "DownloadLibrary.h"
#include "PackageDouble.h"

#include <QtTest>

#include <mutex>

namespace downloadtest {
struct Report
{
    int taskId;
    int state;
    int percent;
    QString filePath;
    int writeError;
};

inline std::mutex reportLock;
inline QList<Report> reports;

inline void record(DOWNLOAD_SOFTWARE_INFO *info)
{
    std::lock_guard<std::mutex> lock(reportLock);
    reports.append(
        {info->taskId, info->state, info->percent, QString::fromStdWString(info->filePath), info->writeError});
}

inline QList<Report> reportsOf(int taskId)
{
    std::lock_guard<std::mutex> lock(reportLock);
    QList<Report> of;
    for (const Report &report : reports)
        if (report.taskId == taskId)
            of.append(report);
    return of;
}

inline bool isFinal(int state)
{
    return state == DOWNLOAD_INTERRUPTED || state == DOWNLOAD_FINISHED || state == DOWNLOAD_MD5_FAILED;
}

// The states of a task's callbacks once a final one arrived; empty on time-out.
inline QList<int> statesUntilFinal(int taskId, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QList<Report> of = reportsOf(taskId);
        // MD5 reports come from inside the check; the pass's own report follows them.
        if (!of.isEmpty() && isFinal(of.last().state)
            && !(of.last().state == DOWNLOAD_MD5_FAILED && of.size() >= 2
                && of.at(of.size() - 2).state != DOWNLOAD_MD5_FAILED)) {
            QList<int> states;
            for (const Report &report : of)
                states.append(report.state);
            return states;
        }
        QThread::msleep(50);
    }
    return {};
}

inline std::wstring w(const QString &text)
{
    return text.toStdWString();
}

// A server that offers ranges, as the update service does.
inline PackageResource generatedResource(qint64 length)
{
    PackageResource resource;
    resource.length = length;
    resource.contentRangeOnPlain = true;
    return resource;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace downloadtest

using namespace downloadtest;

class DownloadFixture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    DOWNLOAD_PARAM param(const QByteArray &path, bool segments = true, int count = 0) const;
    QStringList rangesRequested() const;

    QTemporaryDir m_registry;
    QTemporaryDir m_tempFolder;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<PackageDouble> m_server;
};
