/*
 * Hands factory functions to the classes that open windows, so those classes need not know the
 * concrete window types. Each lambda runs only when its window or service is asked for;
 * registering builds no window. Factories for the print windows and for the tool page's services
 * are gathered in a struct and passed on together, the others one by one.
 */
#include "YDKWindowMakers.h"

#include "CZLUserAccountPage.h"
#include "QAxWidget.h"
#include "YDKConstructionLogDlg.h"
#include "YDKContactsDlg.h"
#include "YDKExcelWidget.h"
#include "YDKMainWindow.h"
#include "YDKNestPrintDlg.h"
#include "YDKPrintDlg.h"
#include "YDKPrintExport.h"
#include "YDKPrintPaperFit.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetInfo.h"
#include "YDKProjWidgetTool.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKWeatherForecastDlg.h"

void registerWindowMakers()
{
    YDKProjWidgetExcel::PrintWindows windows;
    // The dialog is made without a parent, so its lifetime rests with whoever receives it. tabs
    // may be null, and then no linked-table loader is set.
    windows.print = [](const QString &path, const QString &cacheFolder, QAxWidget *control, QStringList *links,
                        YDKExcelWidget *tabs) {
        auto *dialog = new YDKPrintDlg(path, cacheFolder, control, nullptr);
        dialog->setLinkTableList(links);
        if (tabs) {
            // Captures the raw tabs pointer, so the tab widget must outlive any use of this
            // loader.
            dialog->setLinkedTableLoader(
                [tabs](const QString &table, QByteArray *config) { return tabs->loadTableAsOpened(table, config); });
        }
        return dialog;
    };
    windows.preview = [](const QString &path, const QString &cacheFolder, QAxWidget *control, QWidget *frame) {
        return new YDKPrintPreviewDlg(path, cacheFolder, control, frame);
    };
    windows.nestPrint = [](YDKProject *project, QAxWidget *control, const QString &path) {
        return new YDKNestPrintDlg(project, control, path, nullptr, YDKNestPrintDlg::Copy::FromSourceControl);
    };
    YDKProjWidgetExcel::setPrintWindows(windows);
    // Every table's cut marks show what the print cuts.
    YDKPrintPaperFit::install();
    // The bool picks the format: true exports a PDF, false a workbook. The exporter's result and
    // reason go back to the caller unchanged.
    YDKProjWidgetExcel::setTableExporter(
        [](QAxWidget *control, const QString &tablePath, const QString &target, bool pdf, QString *reason) {
            return YDKPrintExport::exportTable(control, tablePath, target,
                pdf ? YDKPrintExport::Format::Pdf : YDKPrintExport::Format::Workbook, reason);
        });
    YDKProjWidgetInfo::setContactsMaker([](YDKProject *project) { return new YDKContactsDlg(project, nullptr); });
    YDKMainWindow::setConstructionLogWindowMaker([](YDKProject *project, YDKProjWidgetTool *tool, QWidget *mainWindow) {
        return new YDKConstructionLogDlg(project, tool, mainWindow);
    });
    YDKMainWindow::setUserCenterWindowMaker([](QWidget *mainWindow) { return new CZLUserAccountPage(mainWindow); });
    YDKProjWidgetTool::Services tools;
    // The ledger gets a function for the city rather than its present value, so each call reads
    // the project's current details. It gives an empty string while the project has no data. The
    // captured project pointer must stay valid for as long as the ledger can call it.
    tools.ledgerInit = [](const QString &projectId, YDKProject *project) {
        // The tool page releases the ledger before its project goes.
        YDKTestAccountModelMgr::instance()->init(projectId, [project] {
            return project->projectData() ? project->projectData()->projectDetails().projectCity : QString();
        });
    };
    tools.ledgerRelease = [] { YDKTestAccountModelMgr::instance()->release(); };
    tools.forecastWindow = [](YDKProject *project, YDKWeatherCache *cache, QWidget *parent) {
        return new YDKWeatherForecastDlg(project, cache, QString(), QString(), parent);
    };
    YDKProjWidgetTool::setServices(tools);
}
