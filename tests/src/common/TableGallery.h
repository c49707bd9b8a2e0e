// What the galleries of table windows share: the program's fonts, pictures and spreadsheet control,
// the mode argument, a scratch project and the program's ribbon pages. Galleries are screenshot
// programs, not tests; each links ydkcell, ydkproject, ydkresources and platformfonts.
#pragma once

#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "YDKProject.h"
#include "YDKResources.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidgetItem>

#include <cstdlib>
#include <memory>

namespace gallery {

// After the application is made: fonts, pictures, and the control with its drawing runners.
inline void setUpTables()
{
    platform::registerFontSubstitutions();
    ensureYDKResources();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
}

// The first argument, or the first mode when there is none. An argument that is not one of
// modes prints the usage and ends the program with 2.
inline QString modeArgument(const QString &program, const QStringList &modes)
{
    const QString mode = QCoreApplication::arguments().value(1, modes.value(0));
    if (!modes.contains(mode)) {
        QTextStream(stderr) << "usage: " << program << " " << modes.join(QStringLiteral(" | ")) << "\n";
        std::exit(2);
    }
    return mode;
}

// The project "demo" of user "gallery" in a scratch program folder that goes with this object.
struct ScratchProject
{
    QTemporaryDir dir;
    std::unique_ptr<YDKProject> project;

    explicit ScratchProject(YDKProjectInfo info = {})
    {
        platform::setProgramFolderOverride(dir.path());
        if (info.userId.isEmpty())
            info.userId = QStringLiteral("gallery");
        if (info.proId.isEmpty())
            info.proId = QStringLiteral("demo");
        project = std::make_unique<YDKProject>(info);
    }

    // Copies the template library's file id.ydk into the Edit folder as tableId.ydk.
    bool addTable(const QString &templateId, const QString &tableId) const
    {
        return QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/") + templateId + QStringLiteral(".ydk"),
            project->editPath() + tableId + QStringLiteral(".ydk"));
    }
};

// Gives the ribbon window the program's pages, in its order and with its padded captions; returns
// its ribbon bar.
template<typename RibbonWindow> auto *addProgramPages(RibbonWindow &window)
{
    auto *bar = window.ribbonBar();
    for (const char *title : {"   开始   ", "   工程信息  ", "   表格   ", "   编辑   ", "   工具   ", "帮助反馈"})
        bar->addPage(QString::fromUtf8(title));
    return bar;
}

// A project-tree item below parent: a table (made from the template "demo-tpl-01") or a folder.
inline QTreeWidgetItem *treeNode(
    QTreeWidgetItem *parent, const QString &id, const QString &name, bool table = false, const QString &tag = QString())
{
    auto *item = new QTreeWidgetItem(parent, QStringList {name});
    item->setData(0, NodeIdRole, id);
    item->setData(0, NodeNameRole, name);
    item->setData(0, SearchTagRole, tag);
    item->setData(0, TemplateIdRole, table ? QStringLiteral("demo-tpl-01") : QString());
    item->setData(0, TableIdRole, table ? id : QString());
    item->setData(0, IsTableRole, table);
    item->setIcon(
        0, QIcon(table ? QStringLiteral(":/res/Icons/table.png") : QStringLiteral(":/res/Icons/filefolder.png")));
    return item;
}

} // namespace gallery
