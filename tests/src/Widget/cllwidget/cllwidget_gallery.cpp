// Shows library templates after the document controller's load against the demo project, side
// by side, for screenshots: cllwidget_gallery demo-tpl-05 demo-tpl-07. With --fill-measured the
// measured records are filled as the ribbon does (the group with its second kind ticked).
#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "DemoLibrary.h"
#include "DocumentStore.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTextStream>

namespace {

void fillMeasuredRecords(QAxWidget *control, YDKCllWidget *controller)
{
    // A fixed seed makes the generated values repeat from run to run, so screenshots can be
    // compared.
    controller->setRandomSeed(7);
    const QSharedPointer<YDKCllConfig> config = controller->getCllConfig();
    for (int i = 0; i < config->measuredCount(); ++i) {
        const YDKCllConfig::MeasuredInfo record = config->measuredAt(i);
        // A record without selection cells has nothing to tick and is filled with zeros in place
        // of a ticked cell.
        if (record.selections.isEmpty()) {
            controller->fillMeasuredItem(record, 0, 0, 0);
            continue;
        }
        // Index 1 is the second kind. With a single selection, value() would give a default
        // CellInfo instead of failing.
        const YDKCllConfig::CellInfo ticked = record.selections.value(1);
        // The tick is written to the sheet before the fill, which is then told which cell was
        // ticked.
        control->dynamicCall("SetCellDouble(int, int, int, double)", ticked.column, ticked.row, ticked.sheet, 1.0);
        controller->fillMeasuredItem(record, ticked.column, ticked.row, ticked.sheet);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program name is dropped here and the flag is removed below, so what remains are template
    // ids.
    QStringList ids = app.arguments().mid(1);
    const bool fillMeasured = ids.removeAll(QStringLiteral("--fill-measured")) > 0;
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    ServiceDouble service;
    if (!service.start())
        return 1;
    // The address has to be in the environment before the server manager's requests for project
    // details and contacts below.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
    DocumentStore store;
    demolibrary::install(store, QStringLiteral("demo-user"));
    store.install(service.document());
    YDKProjectInfo info;
    info.location = 31;
    info.proId = demolibrary::projectId();
    // Declared before the window, the project outlives the controllers, which are children of the
    // window and hold its address.
    YDKProject project(info);
    project.projectData()->setProjectDetails(YDKServerManager::instance()->getProjDetails(info.proId));
    project.projectData()->setContacts(YDKServerManager::instance()->getContactList(info.proId));

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    for (const QString &id : qAsConst(ids)) {
        QByteArray document, config;
        // One unreadable template ends the program with code 1 before any window is shown.
        CellWorkbook book;
        if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/") + id + QStringLiteral(".ydk"), document, config)
            || !CellDocument::load(document, &book)) {
            QTextStream(stderr) << "cannot read " << id << "\n";
            return 1;
        }
        auto *control = new QAxWidget(QString::fromLatin1(CellControl::ClassId), &window);
        // The workbook goes in before the controller is built and init runs, because init works on
        // the cells of the loaded document.
        static_cast<CellControl *>(control->controlObject())->setWorkbook(book);
        auto *controller = new YDKCllWidget(&project, id, control, config, id, &window);
        controller->init();
        // Measured filling comes after init, on top of the values that loading put into the cells.
        if (fillMeasured)
            fillMeasuredRecords(control, controller);
        layout->addWidget(control);
    }
    window.resize(1600, 900);
    window.show();
    return app.exec();
}
