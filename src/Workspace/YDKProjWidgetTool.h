// The tools group of a project window's ribbon (calculator, test ledger, weather, construction
// log, the partner panel, attachments of the open table) and the window's end point for requests
// from the construction-log window and the test ledger: they ask through its signals for new
// tables and deletions, which the window forwards to the table page. It has no visible content
// of its own.
#pragma once

#include "YDKProjectData.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QObserver;
class QTreeWidget;
class QTreeWidgetItem;
class YDKContextCreator;
class YDKExcelWidget;
class YDKProject;
class YDKWeatherCache;

namespace ribbon {
class RibbonBar;
} // namespace ribbon

class YDKProjWidgetTool : public QWidget
{
    Q_OBJECT
public:
    // What the group needs of the libraries above it (test ledger, weather windows); the program
    // registers them once. Without them the ledger is not started and the forecast does not open.
    struct Services
    {
        // (project id, the project, whose city the ledger's temperatures are counted in).
        std::function<void(const QString &projectId, YDKProject *project)> ledgerInit;
        std::function<void()> ledgerRelease;
        // (project, the group's weather cache, parent): the forecast window for the project's city.
        std::function<QDialog *(YDKProject *, YDKWeatherCache *, QWidget *)> forecastWindow;
    };
    static void setServices(const Services &services);

    // The partner service shown on the tools page.
    static const QString kPartnerShortName;
    static const QString kPartnerFullName;

    // None of the pointers is owned. editable false keeps every changing action disabled.
    YDKProjWidgetTool(YDKProject *project, QTreeWidget *projectTree, YDKExcelWidget *excelWidget,
        YDKProjectTreeItems *treeItems, ribbon::RibbonBar *ribbonBar, bool editable, QWidget *parent = nullptr);
    // Releases the ledger and leaves the observer list.
    ~YDKProjWidgetTool() override;

    QString logTemplateID() const { return m_logTemplateId; }
    bool isEditable() const { return m_editable; }

    // Node id of the construction-log node, set while the project tree is built; the
    // construction-log copies go under it.
    QString logNodeId;

    // The first child of the construction-log folder whose name up to its first "_" is name
    // (and whose table id is not excludedTableId, when that is given), or one of whose
    // descendants has the table id name; null without folder or match.
    QTreeWidgetItem *findLogTableItem(const QString &name, const QString &excludedTableId) const;
    // Copies the source log table once per name as "name_复制", registered on the service and
    // inserted first under the log node. Throws YDKException "文件生成失败" when the log node has
    // no item, the source file is missing or a copy fails, before anything of that copy is
    // registered; a refused registration removes the copy, shows "文件生成失败" and stops.
    // Copies made before stay.
    void copyLogTable(const QString &sourceTableId, const QStringList &names);

    YDKWeatherCache *weatherCache() const { return m_weatherCache.get(); }

    // --- What the ribbon holds, for tests; null once the ribbon let go ----------------------
    QAction *calculatorAction() const { return m_calculator; }
    QAction *testAccountAction() const { return m_testAccount; }
    QAction *weatherAction() const { return m_weather; }
    QAction *constructLogAction() const { return m_constructLog; }
    QAction *partnerAction() const { return m_partner; }
    QAction *startTestAccountAction() const { return m_startTestAccount; }
    QAction *startConstructLogAction() const { return m_startConstructLog; }
    QAction *startWeatherAction() const { return m_startWeather; }
    QAction *attachmentAction() const { return m_attachment; }

    // Starts the desktop's calculator detached; false when none could be started.
    static bool startCalculator();

signals:
    // (table name, template id, filling values, new table id (out), date)
    void doNewExcel(const QString &tableName, const QString &templateId, QStringList &values, QString &tableId,
        const QString &date);
    void deleteExcelOfItem(QTreeWidgetItem *item);
    void createContextCreator(YDKContextCreator *creator);

public slots:
    void setLogTemplateID(const QString &templateId);
    // The test ledger's request [creator, table name, template node name].
    void onTestAccountCount(const QVariantList &values);
    // Bus topic "ExcelWidget/AttEnable": value 0 offers the attachment action, when editable.
    void attButtonEnable(const QVariantList &values);
    // Attaches the files to the current table in order; the first one over 10 MiB shows
    // "附件过大" and ends the list.
    void doImportAttFiles(const QStringList &paths);

    void showCalculator();
    void showWeatherForecast();
    void showPromotion();
    void showAttachmentDialog();

private:
    void buildToolsPage();
    void buildShortcutActions();

    YDKProject *m_project;
    QTreeWidget *m_projectTree;
    ribbon::RibbonBar *m_ribbonBar;
    QPointer<YDKExcelWidget> m_excelWidget;
    YDKProjectTreeItems *m_treeItems;
    std::unique_ptr<QObserver> m_observer;
    YDKContextCreator *m_contextCreator = nullptr;
    QString m_logTemplateId;
    std::unique_ptr<YDKWeatherCache> m_weatherCache;
    // Owned by the ribbon groups, which the workspace clears first.
    QPointer<QAction> m_calculator, m_testAccount, m_weather, m_constructLog, m_partner;
    QPointer<QAction> m_startTestAccount, m_startConstructLog, m_startWeather, m_attachment;
    bool m_editable;
};
