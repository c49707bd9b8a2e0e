// The layout of a tab page (relation row, splitter, attachment row) and the switch of a tab to
// one of its related tables.
#include "YDKExcelWidget.h"

#include "YDKCllWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "RVNNetScapeSplitterEx.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCurrentRelationStyle
    = QStringLiteral("QPushButton{padding:4px;border-image:url(:/res/Icons/rela_btn_back.png);color:#5D8AB6}");
const QString kOtherRelationStyle
    = QStringLiteral("QPushButton{padding:4px;border-image:url(:/res/Icons/rela_whitebg.png);color:#585858}");

} // namespace

YDKExcelWidgetOwner *YDKExcelWidget::owner() const
{
    return dynamic_cast<YDKExcelWidgetOwner *>(m_workspacePage);
}

void YDKExcelWidget::releaseOwnLotCells(YDKCllWidget *cllWidget) const
{
    YDKExcelWidgetOwner *names = owner();
    if (names && cllWidget && names->lotCellsAreOwn(cllWidget->tableId()))
        cllWidget->releaseLotCells();
}

QString YDKExcelWidget::relationPath(const QString &tableId) const
{
    const QString folder = m_project ? m_project->editPath() : QString();
    return folder + tableId + QStringLiteral(".ydk");
}

QVBoxLayout *YDKExcelWidget::buildPageLayout(QAxWidget *ocx, const QString &tableId, const QStringList &relations,
    const std::function<bool(int position)> &isCurrent)
{
    auto *layout = new QVBoxLayout;
    m_splitter = new RVNNetScapeSplitterEx;
    m_splitter->setOrientation(Qt::Vertical);
    m_attachmentWidget = new QWidget(m_splitter);
    m_attachmentWidget->setObjectName(QStringLiteral("attFileWidget"));
    if (relations.size() >= 2) {
        auto *group = new QButtonGroup(m_splitter);
        auto *row = new QHBoxLayout;
        YDKExcelWidgetOwner *names = owner();
        for (int i = 0; i < relations.size(); ++i) {
            auto *button = new QPushButton;
            QFont font = button->font();
            font.setFamily(QStringLiteral("EUDC"));
            button->setFont(font);
            button->setText(names ? names->templateNameOfTable(relations.at(i)) : QString());
            button->setStyleSheet(isCurrent(i) ? kCurrentRelationStyle : kOtherRelationStyle);
            group->addButton(button, i);
            row->addWidget(button);
            if (i + 1 < relations.size())
                row->addWidget(new QLabel(QStringLiteral("|")));
        }
        connect(group, &QButtonGroup::idClicked, this, &YDKExcelWidget::relationButtonClick);
        row->addStretch();
        layout->addLayout(row);
    }
    m_splitter->addWidget(ocx);
    m_splitter->addWidget(m_attachmentWidget);
    // The document takes the height; the attachment row only what its buttons need.
    m_attachmentWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    layout->addWidget(m_splitter);
    m_attachmentLayout = new QHBoxLayout(m_attachmentWidget);
    loadAttachmentList(tableId);
    m_attachmentLayout->addStretch();
    return layout;
}

QStringList YDKExcelWidget::buildTabRows(QWidget *page, const QString &tableId, QAxWidget *ocx, QStringList *relations)
{
    const QStringList entries = relations && relations->size() >= 2 ? *relations : QStringList();
    page->setLayout(buildPageLayout(ocx, tableId, entries, [&](int i) { return entries.at(i) == tableId; }));
    return entries;
}

void YDKExcelWidget::rebuildTabRows(QAxWidget *ocx, const QString &tableId, QStringList *relations, int current)
{
    m_currentTableName = tableId;
    QVBoxLayout *layout = buildPageLayout(
        ocx, tableId, relations ? *relations : QStringList(), [current](int i) { return i == current; });
    QWidget *page = m_tabWidget->currentWidget();
    if (!page) {
        delete layout;
        return;
    }
    // The switch runs inside a click of one of the old buttons: the old widgets go once the
    // event is over. The old layout must go now, for the page to take the new one.
    const QObjectList oldChildren = page->children();
    for (QObject *child : oldChildren) {
        if (child == page->layout()) {
            delete child;
        } else if (auto *widget = qobject_cast<QWidget *>(child)) {
            widget->hide();
            widget->deleteLater();
        } else {
            child->deleteLater();
        }
    }
    page->setLayout(layout);
}

void YDKExcelWidget::relationButtonClick(int position)
{
    const int index = getCurrentIndex();
    if (index < 0 || index >= m_tabInfos.size())
        return;
    const YDKExcelTabInfo old = m_tabInfos.at(index);
    // The shown table's edits would go with its control.
    if (saveTab(index, false) == 0)
        return;
    if (position < 0 || position >= old.relationTables.size())
        return;
    const QString tableId = old.relationTables.at(position);
    const QString path = relationPath(tableId);
    YDKExcelWidgetOwner *names = owner();
    const QString name = names ? names->nodeNameById(tableId) : QString();
    if (!fileExists(path)) {
        YDKMessageBox::showInfo(kTextFileMissing, this);
        return;
    }
    // The same table from the tree, the search or the print shows the same cells.
    if (names)
        names->fillAsOpening(tableId);
    QByteArray document, configBytes;
    readTableFile(path, document, configBytes);
    auto *ocx = new QAxWidget;
    YDKCllWidget *cllWidget = createCllWidget(tableId, ocx, configBytes, name);
    try {
        setUpControl(ocx);
        readDocument(ocx, document);
    } catch (...) {
        delete cllWidget;
        throw;
    }
    // Every sheet as an ordinary open shows it, with its margins; the page decides, so a
    // read-only page gains no writable table.
    applySheetDisplay(ocx, false);
    applyDefaultMargins(ocx);
    ocx->dynamicCall("PrintSetTableName(QString)", name);
    cllWidget->init();
    releaseOwnLotCells(cllWidget);
    startUserUndo(ocx);
    QStringList relations = old.relationTables;
    rebuildTabRows(ocx, tableId, &relations, position);
    // The clicked button goes with the old row, and the keyboard would pass on to whatever comes
    // next in the window (the tree's search box): the keys go to the table the click showed.
    // The new row shows once the event is over; so does the focus.
    for (QWidget *part : ocx->findChildren<QWidget *>()) {
        if (part->focusPolicy() != Qt::StrongFocus)
            continue;
        QTimer::singleShot(0, part, [part] { part->setFocus(Qt::MouseFocusReason); });
        break;
    }

    YDKExcelTabInfo info = builtTabInfo(path, tableId, ocx, cllWidget);
    info.name = name;
    info.relationTables = relations;
    m_tabInfos[index] = info;
    // The old control went with the page's old content; its controller goes with it.
    if (old.cllWidget)
        old.cllWidget->deleteLater();

    if (names)
        names->recordButtonEnable({cllWidget->getCllConfig()->inspectionLotItemCount() > 0});
    emit openCllWidget(ocx);
}

QStringList *YDKExcelWidget::getRelationTablePaths(int index) const
{
    auto *paths = new QStringList;
    if (index < 0 || index >= m_tabInfos.size())
        return paths;
    for (const QString &tableId : m_tabInfos.at(index).relationTables)
        paths->append(relationPath(tableId));
    return paths;
}

void YDKExcelWidget::setRelationList(QStringList *list)
{
    m_relationList.clear();
    if (list)
        m_relationList.append(*list);
}
