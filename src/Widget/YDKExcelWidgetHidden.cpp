// The two loads besides the ordinary open: a table loaded into no tab so that its
// initialisation and the construction-log weather fill run once, and the reload of the template
// preview tab with another template.
#include "YDKExcelWidget.h"

#include "YDKCllWidget.h"
#include "YDKMessageBox.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"

#include <QPointer>
#include <QVBoxLayout>

int YDKExcelWidget::openTableHidden(const QString &path, const QString &name)
{
    const int check = checkOpenPath(path);
    if (check < 1)
        return check;
    QByteArray document, configBytes;
    readTableFile(path, document, configBytes);
    auto *ocx = new QAxWidget;
    YDKCllWidget *cllWidget = createCllWidget(extractFileNameNoExt(path), ocx, configBytes, name);
    QVariant result;
    try {
        result = loadOcxHidden(ocx, cllWidget, document);
    } catch (...) {
        delete cllWidget;
        throw;
    }
    // Nothing is written back: the workspace only wants the fill to have run.
    delete cllWidget;
    delete ocx;
    return result.toInt();
}

QVariant YDKExcelWidget::loadOcxHidden(QAxWidget *ocx, YDKCllWidget *cllWidget, const QByteArray &document)
{
    setUpControl(ocx);
    const QVariant result = readDocument(ocx, document);
    ocx->dynamicCall("SetRowHidden(int, int)", 0, 0);
    ocx->dynamicCall("SetColHidden(int, int)", 0, 0);
    ocx->dynamicCall("SetProtectFormula(bool)", false);
    ocx->dynamicCall("ShowSheetLabel(int, int)", 0, 0);
    ocx->dynamicCall("ShowGridLine(int, int)", 0, 0);
    ocx->dynamicCall("SetSelectMode(int,int,int,int)", 0, 1);
    ocx->setProperty("AllowDragdrop", false);
    cllWidget->init();
    cllWidget->fillConstructLogWeather();
    emit openCllWidget(ocx);
    return result;
}

void YDKExcelWidget::openTemplateTable(const QString &path, const QString &name, int index)
{
    if (!fileExists(path)) {
        YDKMessageBox::showInfo(kTextFileMissing, this);
        return;
    }
    // Only the preview is replaced: a table tab's unsaved edits would go with its page.
    QWidget *page = m_tabWidget->widget(index);
    if (!page || (index < m_tabInfos.size() && !m_tabInfos.at(index).isTemplate))
        return;
    QByteArray document, configBytes;
    readTableFile(path, document, configBytes);
    const QString tableId = extractFileNameNoExt(path);
    auto *ocx = new QAxWidget;
    YDKCllWidget *cllWidget = createCllWidget(tableId, ocx, configBytes, name);
    try {
        setUpControl(ocx, true);
        readDocument(ocx, document);
    } catch (...) {
        delete cllWidget;
        throw;
    }
    applySheetDisplay(ocx, true);

    m_currentTableName = tableId;
    QVBoxLayout *layout = buildPageLayout(ocx, tableId, QStringList(), [](int) { return false; });
    // The replaced preview's controller belongs to the container, not to the page: it goes
    // first, before the control it reads.
    if (index < m_tabInfos.size()) {
        delete m_tabInfos.at(index).cllWidget;
        m_tabInfos.removeAt(index);
    }
    // The old layout, splitter and control go now, so the page can take the new layout.
    delete page->layout();
    QList<QPointer<QObject>> oldChildren;
    for (QObject *child : page->children())
        oldChildren.append(child);
    for (const QPointer<QObject> &child : qAsConst(oldChildren))
        delete child.data();
    page->setLayout(layout);
    m_tabWidget->setTabText(index, QStringLiteral("预"));

    YDKExcelTabInfo info = builtTabInfo(path, tableId, ocx, cllWidget);
    info.isTemplate = true;
    m_tabInfos.insert(qMin(index, m_tabInfos.size()), info);
}
