// The update worker's tests against the update service double: the test class its sources
// share (the roads of a run in tst_gworkthread.cpp, the download folders another account could
// lead elsewhere in tst_gworkthreadfolders.cpp) and their helpers.
#pragma once

#include "../downloadtask/OtherAccount.h"
#include "DoubleParams.h"
#include "DownloadFolder.h"
#include "DownloadLibrary.h"
#include "GLog.h"
#include "GUtil.h"
#include "GWorkThread.h"
#include "GZip.h"
#include "InstallerStart.h"
#include "PackageZip.h"
#include "ProcessStart.h"
#include "ServedPackage.h"
#include "ShellOpen.h"
#include "ShowMessageBox.h"
#include "UnpackCommit.h"
#include "UpdateServiceDouble.h"
#include "UpdaterMessages.h"
#include "WinUser.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTextCodec>
#include <QtTest>

#include <mutex>

#include <sys/stat.h>

namespace workertest {

inline QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// An installer the worker started, as the start hook saw it.
struct Started
{
    hopvane::InstallerKind kind;
    QString path;
};

// What the test does at a step of the download, set per test.
inline std::function<void(DownloadStep)> stepAction;

inline void onStep(DownloadStep step)
{
    if (stepAction)
        stepAction(step);
}

} // namespace workertest

class tst_GWorkThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noUpdateDue();
    void packageOnDiskIsReused_data();
    void packageOnDiskIsReused();
    void downloadsUnpacksAndInstalls();
    void foreignFileGivesNumberedName();
    void unverifiedPackagesNeverRun_data();
    void unverifiedPackagesNeverRun();
    void zipWithoutZipMd5_data();
    void zipWithoutZipMd5();
    void failedRunsEnd_data();
    void failedRunsEnd();
    void userDeclines();
    void hiddenRunTellsEachCauseOnce_data();
    void hiddenRunTellsEachCauseOnce();
    void installerThatDoesNotStartIsTold_data();
    void installerThatDoesNotStartIsTold();
    void startAdviceFitsWhatTheStartMet_data();
    void startAdviceFitsWhatTheStartMet();
    void damagedPackagesRefused_data();
    void damagedPackagesRefused();
    void unwrittenEntryNeverRuns_data();
    void unwrittenEntryNeverRuns();
    void fullDiskSaidInTheWindow();
    void closingMidDownloadStopsItFirst();
    void unsafeFolderFallsBack_data();
    void unsafeFolderFallsBack();
    void linkInOwnFolderIsReplaced_data();
    void linkInOwnFolderIsReplaced();
    void linkAtTheFileToRunNeverStarts();
    void homeThroughALink_data();
    void homeThroughALink();
    void filesOthersMayWriteNeverRun_data();
    void filesOthersMayWriteNeverRun();
    void installerStartsByItsPathInTheCheckedFolder();
    void noFolderAdviceFitsItsCause_data();
    void noFolderAdviceFitsItsCause();

private:
    // Runs the worker and the test's message loop until the run's end message; its messages.
    QStringList run(int *exitCode = nullptr, int timeoutMs = 20000);
    // Serves the description and returns its text.
    QByteArray serveDescription(const UpdateDescription &content, bool plain = false);
    QString folder() const { return m_dir->path() + "/updates/1.0.4.66"; }
    QString fallback() const { return m_environment.path() + "/cache/Hopvane/1.0.4.66"; }
    QString failureRecord() const { return QString::fromStdString(hopvane::updaterUserFolder()) + "/failure-told"; }
    // Serves a zip package holding setup.exe; its description names downloadPath.
    void servePackage(const QString &downloadPath);

    QTemporaryDir m_environment;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<UpdateServiceDouble> m_service;
    hopvane::UpdateParams m_params;
    HWND m_window = nullptr;
    QList<workertest::Started> m_started;
};
