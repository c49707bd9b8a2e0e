/*
 * Replaces a table's edit copy in three steps: download into the read folder, set the old edit
 * copy aside, copy the read file into its place. A step that fails ends the call with an empty
 * path and a text for the user.
 */
#include "YDKTableRestore.h"
#include "YDKProjectLog.h"

#include "RVNBaseUtils.h"
#include "YDKConstants.h"
#include "YDKDamagedTableFile.h"
#include "YDKFolderProbe.h"
#include "YDKProject.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include <QFile>
#include <QMutexLocker>

QString restoreTableFromService(YDKProject *project, const QString &tableId, QString *failureText)
{
    auto fail = [failureText](const QString &text) {
        if (failureText)
            *failureText = text;
        return QString();
    };
    if (!YDKServiceName::accept(tableId, "restoreTableFromService"))
        return fail(kTextDownloadFailed);
    // The download replaces the read copy only with bytes that decode; the damaged edit copy
    // goes aside only once the service's copy is here.
    YDKServerManager *server = YDKServerManager::instance();
    if (server->downloadTable(tableId, project->readPath(), QString()) < 1)
        return fail(server->downloadFailureText());
    const QString fileName = tableId + kTableFileExtension;
    const QString editFile = project->editPath() + fileName;
    // Taken only after the download: the upload pass replaces the same copies under this mutex and
    // would otherwise wait for the network too.
    QMutexLocker copies(&tableCopiesMutex());
    // Stays equal to editFile when there was nothing to set aside; the failed-copy branch uses
    // that to decide whether a file must be renamed back.
    QString kept = editFile;
    if (fileExists(editFile)) {
        kept = setAsideDamagedTableFile(editFile);
        if (kept.isEmpty())
            return fail(folderWriteFailedText(project->editPath()));
    }
    if (!copyFile(project->readPath() + fileName, editFile, true)) {
        if (kept != editFile)
            QFile::rename(kept, editFile);
        return fail(folderWriteFailedText(project->editPath()));
    }
    qCWarning(lcProject).noquote() << "Damaged table" << tableId << "replaced by the service's copy; kept as" << kept;
    return kept;
}
