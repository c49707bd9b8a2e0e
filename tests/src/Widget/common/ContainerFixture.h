// What the tests of the table container share: the control behind a view, a file's bytes, the
// project "p1" of user "u1", the container made on first use and closed without its final
// upload's message, and a tab widget of a template tab and a table tab.
#pragma once

#include "CellControl.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectRecords.h"
#include "YDKTabWidget.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QWidget>
#include <memory>

inline CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The record of project "p1" of user "u1", whose folders lie in the program folder.
inline YDKProjectInfo testProjectInfo()
{
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    return info;
}

// Moves the program folder to folder, registers our control and makes the project in it, for
// tests without a service: a closing container uploads its current table, and nothing listens
// at the address it gets.
inline std::unique_ptr<YDKProject> makeOfflineProject(const QString &folder)
{
    platform::setProgramFolderOverride(folder);
    qputenv("YDK_DOCUMENT_SERVICE_URL", "http://127.0.0.1:1");
    CellControl::registerControl();
    qRegisterMetaType<QAxWidget *>();
    return std::make_unique<YDKProject>(testProjectInfo());
}

// The container of the project on a page of its own, made on first use.
template<typename Page>
YDKExcelWidget *containerOnPage(
    YDKProject *project, std::unique_ptr<Page> &page, std::unique_ptr<YDKExcelWidget> &container)
{
    if (!container) {
        page = std::make_unique<Page>();
        container = std::make_unique<YDKExcelWidget>(project, page.get());
    }
    return container.get();
}

// Deletes the container; the message of its final upload ("当前文件上传未成功") is answered
// without a window, it is not what these tests are about.
inline void closeQuietly(std::unique_ptr<YDKExcelWidget> &container)
{
    YDKMessageBoxScript quiet;
    container.reset();
}

// Shows tabs with the template tab "预" and a table tab, the one at current being current.
inline void showTemplateAndTableTabs(YDKTabWidget &tabs, int current)
{
    tabs.addTab(new QWidget, QStringLiteral("预"));
    tabs.addTab(new QWidget, QStringLiteral("  表  "));
    tabs.setCurrentIndex(current);
    tabs.resize(400, 300);
    tabs.show();
}
