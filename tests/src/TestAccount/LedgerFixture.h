// Shared by the ledger view and window tests: the service double with project "p1" and its
// ledger manager, ledger entries in each state as the double stores them, and a helper that runs
// a command opening a modal dialog and looks at the dialog before closing it.
#pragma once

#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKProject.h"
#include "YDKServerManager.h"
#include "YDKSytConfig.h"
#include "YDKTestAccountEdit.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKTitleWidget.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

inline const QString kConcrete = QStringLiteral("混凝土");
inline const QString kMortar = QStringLiteral("砂浆");
inline const QString kProject = QStringLiteral("p1");

inline YDKTestAccountModelMgr *manager()
{
    return YDKTestAccountModelMgr::instance();
}

// The service double and the open project "p1" in a scratch program folder.
class LedgerService
{
public:
    // For initTestCase.
    bool start()
    {
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(YDKSytConfig::filePath());
        platform::setProgramFolderOverride(m_folder.path());
        if (!m_double.start())
            return false;
        qputenv(
            serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
        YDKProjectInfo info;
        info.userId = QStringLiteral("u1");
        info.proId = kProject;
        m_project.reset(new YDKProject(info));
        return true;
    }

    // For init: an empty store holding the project, the manager's models made.
    void reset()
    {
        m_store.reset(new DocumentStore);
        m_store->install(m_double.document());
        DocumentStore::Project project;
        project.id = kProject;
        m_store->addProject(project);
        YDKTestAccountModelMgr::instance()->init(project.id);
        m_double.document().clearCalls();
    }

    // For cleanupTestCase.
    void stop()
    {
        m_project.reset();
        platform::setProgramFolderOverride(QString());
        YDKServerManager::releaseInstance();
    }

    // Reloads both ledgers from the store and forgets the requests.
    void refresh()
    {
        YDKTestAccountModelMgr::instance()->refresh();
        m_double.document().clearCalls();
    }

    ServiceDouble &service() { return m_double; }
    DocumentStore &store() { return *m_store; }
    YDKProject *project() const { return m_project.get(); }

private:
    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    QTemporaryDir m_folder;
    std::unique_ptr<YDKProject> m_project;
};

enum class EntryState { NotSent, InTesting, Qualified, Unqualified };

// The request fields of an entry made ten days ago (no warning at any threshold).
inline QHash<QString, QString> ledgerEntry(
    const QString &material, const QString &part, EntryState state, const QHash<QString, QString> &extra = {})
{
    const QString made = QDate::currentDate().addDays(-10).toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00";
    const QString sent = QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00";
    const bool reported = state == EntryState::Qualified || state == EntryState::Unqualified;
    QHash<QString, QString> fields {{"lb", material}, {"bw", part}, {"make_date", made}, {"yh", "标准养护"},
        {"strength", "C30"}, {"is_check", state == EntryState::NotSent ? "false" : "true"},
        {"check_date", state == EntryState::NotSent ? QString() : sent}, {"report_date", reported ? sent : QString()},
        {"is_qualified", state == EntryState::Qualified ? "true" : "false"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        fields.insert(it.key(), it.value());
    return fields;
}

// What a modal dialog showed while a command ran it.
struct ModalSeen
{
    bool opened = false;
    bool modal = false;
    bool toolWindow = false;
    QString title;
    QSize size;
    bool hasEditor = false;
    bool editMode = false;
    int editedRow = -1;
    QString material;
    const void *model = nullptr;
    const void *view = nullptr;
};

// Runs the command; a modal dialog it opens is looked at and closed.
inline ModalSeen runModal(const std::function<void()> &command)
{
    ModalSeen seen;
    QTimer look;
    look.setSingleShot(true);
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&seen, &look] {
        // Service calls wait in local event loops before the dialog runs: look again later.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            look.start();
            return;
        }
        seen.opened = true;
        seen.modal = modal->isModal() || modal->windowModality() != Qt::NonModal;
        seen.toolWindow = (modal->windowFlags() & Qt::Tool) == Qt::Tool;
        seen.size = modal->size();
        if (auto *dialog = qobject_cast<YDKDialog *>(modal))
            seen.title = dialog->titleWidget()->titleLabel()->text();
        if (auto *editor = modal->findChild<YDKTestAccountEdit *>()) {
            seen.hasEditor = true;
            seen.editMode = editor->isEditMode();
            seen.editedRow = editor->editedRow();
            seen.material = editor->material();
            seen.model = editor->model();
            seen.view = editor->view();
        }
        modal->close();
    });
    look.start();
    command();
    return seen;
}
