// The editing ribbon over a real ribbon, a tab container and tables made by our control, for
// the editing tests: the helpers over the control's call log and a bench that opens tables.
#pragma once

#include "CellControl.h"
#include "CellDocument.h"
#include "ContainerFixture.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonPage.h"
#include "YDKEditRecords.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

namespace editbench {

class FakePage : public QWidget, public YDKExcelWidgetOwner
{
public:
    QString templateNameOfTable(const QString &tableId) const override { return tableId; }
    QString nodeNameById(const QString &id) const override { return id; }
    void recordButtonEnable(const QVariantList &) override { }
};

inline QStringList keysOf(const QVector<CellControl::CallRecord> &log)
{
    QStringList keys;
    for (const CellControl::CallRecord &call : log) {
        if (!call.event)
            keys.append(QString::fromLatin1(call.key));
    }
    return keys;
}

// The arguments of every call of the log with the key, in order.
inline QList<QVariantList> allArgsOf(const QVector<CellControl::CallRecord> &log, const QByteArray &key)
{
    QList<QVariantList> all;
    for (const CellControl::CallRecord &call : log) {
        if (!call.event && call.key == key)
            all.append(call.args);
    }
    return all;
}

// The first call of the log with the key, its arguments; empty when none.
inline QVariantList argsOf(const QVector<CellControl::CallRecord> &log, const QByteArray &key)
{
    return allArgsOf(log, key).value(0);
}

inline QByteArray configXml(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + body + QStringLiteral("</config>"))
        .toUtf8();
}

// A project, the ribbon as the main window lays it out, the tab container and the editing
// ribbon; records written by the commands are collected in records.
struct Bench
{
    QTemporaryDir dir;
    std::unique_ptr<YDKProject> project;
    std::unique_ptr<ribbon::RibbonBar> ribbonBar;
    std::unique_ptr<FakePage> page;
    std::unique_ptr<QTreeWidget> tree;
    std::unique_ptr<YDKExcelWidget> container;
    std::unique_ptr<YDKExcelEdit> edit;
    QStringList records;

    Bench()
    {
        project = makeOfflineProject(dir.path());
        YDKEditRecords::setWriter(
            [this](const QString &, const QString &, const QString &sub) { records.append(sub); });
        page = std::make_unique<FakePage>();
        container = std::make_unique<YDKExcelWidget>(project.get(), page.get());
        tree = std::make_unique<QTreeWidget>();
        ribbonBar = std::make_unique<ribbon::RibbonBar>();
        ribbon::RibbonPage *start = ribbonBar->addPage(QStringLiteral("开始"));
        for (const char *caption : {"项目", "表格操作", "字体对齐", "表格设置"})
            start->addGroup(QString::fromUtf8(caption));
        ribbonBar->addPage(QStringLiteral("表格"));
        ribbonBar->addPage(QStringLiteral("工具"));
        ribbonBar->addPage(QStringLiteral("编辑"));
        CellControl::setCallLogForNewControls(true);
    }
    ~Bench()
    {
        ribbonBar.reset();
        closeQuietly(container);
        edit.reset();
        YDKEditRecords::setWriter(nullptr);
        CellControl::setCallLogForNewControls(false);
    }

    YDKExcelEdit *makeEdit(bool editable = true)
    {
        container->setEditable(editable);
        edit = std::make_unique<YDKExcelEdit>(
            project.get(), ribbonBar.get(), tree.get(), container.get(), editable, nullptr);
        return edit.get();
    }

    // Opens a table of one sheet (cols x rows) with the configuration in a new tab, current.
    QAxWidget *open(const QString &id, const QByteArray &config = configXml(QString()), int cols = 12, int rows = 30)
    {
        CellWorkbook book;
        book.sheets[0].resize(rows, cols);
        const QString path = project->editPath() + id + QStringLiteral(".ydk");
        if (!writeTableFile(CellDocument::save(book), config, path))
            return nullptr;
        const int before = container->getTabInfoList().size();
        if (container->openTable(path, id) < 0)
            return nullptr;
        container->setCurrentIndex(before);
        return container->getCurrentOcx();
    }

    CellControl *cell() const { return cellOf(container->getCurrentOcx()); }
    QVariant call(const char *signature, QVariantList args = {}) const
    {
        return container->getCurrentOcx()->dynamicCall(signature, args);
    }
};

} // namespace editbench
