// Uploads saved tables in the background. Saving a table puts a copy into the project's
// "Edit/Cache" folder; one pass of this thread makes each queued ".ydk" file the project's read
// and edit copy, sends it to the document service and takes it off the queue once the service
// has it. The project workspace starts a pass from its timer while no pass runs, and calls
// shutdown() before it destroys the thread or the project.
#pragma once

#include "QMyAes.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class YDKProject;

class YDKSynchronousExcelThread : public QThread
{
    Q_OBJECT
public:
    // The project is not owned and must outlive every pass.
    YDKSynchronousExcelThread(YDKProject *project, QObject *parent = nullptr);
    // Ends a running pass as shutdown() does, then waits for it.
    ~YDKSynchronousExcelThread() override;

    // Sends the file to the document service as the table named by the file name up to its
    // last "."; the project id does not enter the request. 1 when the service took it; -1 on a
    // network error, a time-out, a JSON reply whose "state" is not 200, or a file that cannot
    // be read or does not decode as a table file (nothing is sent then). Call it on the thread
    // that is to wait.
    int uploadExcel(const QString &projectId, const QString &filePath);

    // Ends a running pass: the upload in progress is abandoned (its file stays queued) and no
    // further file is taken; passes started later end at once. Waits at most timeoutMs and
    // returns whether no pass runs any more.
    bool shutdown(int timeoutMs);

    // The name a queued file carries while it is being uploaded. A table saved again during
    // the upload lands beside it under its own name and goes up in the next pass.
    static QString inFlightName(const QString &fileName);
    // Where a save puts the queued copy (file name or path) of an earlier save aside while it
    // writes its own; a pass puts one left there (the save never finished) back on the queue,
    // unless a newer save is queued.
    static QString setAsideName(const QString &fileName);

    // The document service's table-saving request for the table, with its "servicecheckrole"
    // header and the octet-stream content type; the table file's bytes are its body.
    static QNetworkRequest saveTableRequest(const QString &tableId, QMyAes &aes);

    // Test seam: called on the pass's thread with the queued file's name while the pass holds
    // tableCopiesMutex(), between its look at the queue (no newer save) and its replacement of
    // the read and edit copies. An empty function removes it.
    static void setBeforeReplaceHook(std::function<void(const QString &fileName)> hook);

signals:
    // A queued copy did not decode as a table file: it was neither uploaded nor copied over the
    // read and edit copies, and now lies in the cache folder at keptPath (under a name the
    // queue does not take). Emitted on the pass's thread.
    void queuedCopyDamaged(const QString &tableId, const QString &keptPath);

protected:
    void run() override;

private:
    int upload(const QString &tableId, const QByteArray &bytes);
    // Puts an in-flight file back on the queue, unless a newer save already took its place.
    static void requeue(const QString &inFlight, const QString &queued);

    YDKProject *m_project;
    QMyAes m_aes;
    std::atomic_bool m_stopping {false};
};
