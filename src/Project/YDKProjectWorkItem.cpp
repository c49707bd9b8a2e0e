/*
 * Shows one work as a row and carries out its copy and its deletion. A copy starts from the row's
 * own record, gets the typed position and, if the work refers to forms, new tables that are
 * requested by topic. The ids of those tables come back through a subscription and must be in the
 * copy before the record goes to the service. Copying and deleting both end in signalToWork, which
 * tells the list what changed. The row also publishes its height under its row number whenever the
 * copy panel opens or closes.
 */
#include "YDKProjectWorkItem.h"

#include "YDKProjectWorkDefaults.h"

#include "LumoObserver.h"
#include "ProjTreeRole.h"
#include "YDKMessageBox.h"
#include "YDKProgressDialog.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKSharedConstants.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// Used for template ids and for the "null" marker in table_id, so "NULL" and "null" count as the
// same.
bool sameTextIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The button starts hidden, because the row shows it only while the mouse is over it.
QPushButton *imageButton(const QString &toolTip, const QString &image, const QString &hover, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setToolTip(toolTip);
    button->setFixedSize(28, 32);
    button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1)} QPushButton:hover{border-image: url(%2)}")
                              .arg(image, hover));
    button->hide();
    return button;
}

QLabel *fieldLabel(const QString &text, int width, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFixedWidth(width);
    return label;
}

} // namespace

// The row keeps the work pointer and reads it again on copy and delete, so work must not be null
// and must outlive the row. The labels are filled once here and do not follow later changes to the
// record. The row number goes out with each height message, so it must match the row's place in
// the list.
YDKProjectWorkItem::YDKProjectWorkItem(YDKProject *project, YDKProjWorkInfo *work, int row, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_work(work)
    , m_row(row)
{
    // The slot is named as text, so the compiler does not notice if getNewTableID is renamed or
    // its parameter changes; this line has to change with it.
    subscribeTopic("ProjExcel/NewTableID", this, SLOT(getNewTableID(QVariantList)));
    setFixedHeight(59);
    setStyleSheet(QStringLiteral("QLabel{color: #585858; background: transparent;}"));
    QFont rowFont(QStringLiteral("宋体"));
    rowFont.setPixelSize(12);
    setFont(rowFont);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(8);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":res/Images/workDoc.png")));
    firstLine->addWidget(m_iconLabel);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(12);
    m_titleLabel = new QLabel(work->Division + QLatin1Char('-') + work->SubDivision, this);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(14);
    titleFont.setWeight(75);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{color: #4C74A2;background: transparent;}"));
    texts->addWidget(m_titleLabel);
    auto *fields = new QHBoxLayout;
    m_subItemLabel = fieldLabel(work->BreakDown, 260, this);
    m_subItemLabel->setToolTip(work->BreakDown);
    m_positionLabel = fieldLabel(work->WorkPosition, 200, this);
    m_positionLabel->setToolTip(work->WorkPosition);
    QFont positionFont = rowFont;
    positionFont.setFamily(QStringLiteral("EUDC")); // shows user-defined characters
    m_positionLabel->setFont(positionFont);
    m_startLabel = fieldLabel(work->create_date.toString(QStringLiteral("yyyy-MM-dd")), 180, this);
    m_endLabel = fieldLabel(work->end_date.toString(QStringLiteral("yyyy-MM-dd")), 180, this);
    for (QLabel *label : {m_subItemLabel, m_positionLabel, m_startLabel, m_endLabel})
        fields->addWidget(label);
    texts->addLayout(fields);
    firstLine->addLayout(texts);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(45);
    buttons->setContentsMargins(0, 10, 0, 0);
    m_copyButton = imageButton(QStringLiteral("复制作业"), QStringLiteral(":res/Images/copy.png"),
        QStringLiteral(":res/Images/copy_hover.png"), this);
    // Checkable, so that the checked state records whether the copy panel is open; doShowCpyWidget
    // relies on it.
    m_copyButton->setCheckable(true);
    m_deleteButton = imageButton(QStringLiteral("删除作业"), QStringLiteral(":res/Images/delete.png"),
        QStringLiteral(":res/Images/delete_hover.png"), this);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    firstLine->addLayout(buttons);
    firstLine->addStretch();
    layout->addLayout(firstLine);

    m_copyPanel = new QWidget(this);
    auto *panel = new QVBoxLayout(m_copyPanel);
    panel->setContentsMargins(0, 4, 0, 0);
    panel->setSpacing(6);
    auto *line = new QLabel(m_copyPanel);
    line->setStyleSheet(QStringLiteral("border: 0px; border-top: 1px solid #d3dce8; height: 1px; margin-right:11px"));
    panel->addWidget(line);
    auto *editRow = new QHBoxLayout;
    editRow->setContentsMargins(46, 0, 0, 0);
    editRow->setSpacing(12);
    auto *caption = new QLabel(QStringLiteral("作业部位:"), m_copyPanel);
    caption->setStyleSheet(QStringLiteral("QLabel{color: #4c74a2}"));
    editRow->addWidget(caption);
    auto *editAndButtons = new QHBoxLayout;
    editAndButtons->setSpacing(6);
    m_positionEdit = new QLineEdit(m_copyPanel);
    m_positionEdit->setFixedSize(391, 28);
    m_positionEdit->setStyleSheet(QStringLiteral(
        "QLineEdit{border: 1px solid #c7c7c7; color: #585858;} QLineEdit:hover{border: 1px solid #719bca;}"));
    editAndButtons->addWidget(m_positionEdit);
    auto *copyButtons = new QHBoxLayout;
    copyButtons->setSpacing(8);
    auto *copy = new QPushButton(QStringLiteral("复制"), m_copyPanel);
    copy->setStyleSheet(kStyleBlueButton);
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_copyPanel);
    cancel->setStyleSheet(kStyleLightBlueButton);
    for (QPushButton *button : {copy, cancel}) {
        button->setFixedSize(70, 28);
        copyButtons->addWidget(button);
    }
    editAndButtons->addLayout(copyButtons);
    editRow->addLayout(editAndButtons);
    editRow->addStretch();
    panel->addLayout(editRow);
    // Hidden from the start, since the row's 59 pixels have no room for the panel until
    // doShowCpyWidget raises the height.
    m_copyPanel->hide();
    layout->addWidget(m_copyPanel);

    connect(m_copyButton, &QPushButton::clicked, this, &YDKProjectWorkItem::doShowCpyWidget);
    connect(m_deleteButton, &QPushButton::clicked, this, &YDKProjectWorkItem::doDelWork);
    connect(copy, &QPushButton::clicked, this, &YDKProjectWorkItem::doCopyWork);
    connect(cancel, &QPushButton::clicked, this, &YDKProjectWorkItem::doHideCpyWidget);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// Qt 6 hands over a QEnterEvent and Qt 5 a plain QEvent. The declaration in the header has the
// same switch, and both must agree for the override to compile.
void YDKProjectWorkItem::enterEvent(QEnterEvent *event)
#else
void YDKProjectWorkItem::enterEvent(QEvent *event)
#endif
{
    m_copyButton->show();
    m_deleteButton->show();
    QWidget::enterEvent(event);
}

void YDKProjectWorkItem::leaveEvent(QEvent *event)
{
    m_copyButton->hide();
    m_deleteButton->hide();
    QWidget::leaveEvent(event);
}

void YDKProjectWorkItem::doShowCpyWidget()
{
    // Qt flips a checkable button before it emits clicked, so the state read here is the new one:
    // checked means the panel should open. The row grows from 59 to 125 pixels, and the list is
    // asked for 145 instead of 80 to leave space around it.
    if (m_copyButton->isChecked()) {
        publishTopic("adjustRowHight", {m_row, 145});
        setFixedHeight(125);
        m_copyPanel->show();
    } else {
        publishTopic("adjustRowHight", {m_row, 80});
        setFixedHeight(59);
        m_copyPanel->hide();
    }
}

void YDKProjectWorkItem::doHideCpyWidget()
{
    publishTopic("adjustRowHight", {m_row, 80});
    m_copyPanel->hide();
    setFixedHeight(59);
    // Without this the next click would only uncheck the button and close a panel that is already
    // closed. setChecked does not emit clicked, so doShowCpyWidget is not run again from here.
    m_copyButton->setChecked(false);
}

void YDKProjectWorkItem::getNewTableID(const QVariantList &values)
{
    // An empty list of values gives an empty string here, and an empty id leaves the table_id
    // already in m_copy alone.
    const QString ids = values.value(0).toString();
    if (!ids.isEmpty())
        m_copy.table_id = ids;
}

void YDKProjectWorkItem::findStandardForms()
{
    // The ids come from the project tree where it has the two forms. A missing tree or a missing
    // form falls back to the fixed default id, each form on its own.
    const YDKProjectTreeItems *items = m_project->projectData()->projectTreeItems();
    QTreeWidgetItem *inspection = items ? findItemBySearchTag(*items, QStringLiteral("B")) : nullptr;
    QTreeWidgetItem *hiddenWorks = items ? findItemBySearchTag(*items, QStringLiteral("C51Mating")) : nullptr;
    m_inspectionId = inspection ? inspection->data(0, TemplateIdRole).toString() : kInspectionDefaultId;
    m_hiddenWorksId = hiddenWorks ? hiddenWorks->data(0, TemplateIdRole).toString() : kHiddenWorksDefaultId;
}

// Removes and returns the first id that is neither the hidden-works nor the inspection form: from
// hidden, X, inspection it returns X and leaves hidden, inspection. If only those two kinds are
// present the first one is taken, and an empty list gives an empty string. findStandardForms must
// have run before, as it sets the ids compared here.
QString YDKProjectWorkItem::takeMainTemplate(QStringList &ids) const
{
    for (int i = 0; i < ids.size(); ++i) {
        if (!sameTextIgnoringCase(ids.at(i), m_hiddenWorksId) && !sameTextIgnoringCase(ids.at(i), m_inspectionId))
            return ids.takeAt(i);
    }
    return ids.isEmpty() ? QString() : ids.takeFirst();
}

void YDKProjectWorkItem::doCopyWork()
{
    const QString position = m_positionEdit->text();
    if (position.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("请填写作业部位"), this);
        return;
    }
    auto *progress = new YDKProgressDialog(this);
    emit progress->start();
    m_copy = *m_work;
    // The copied record still names the source work's tables. Left in place, they would be saved
    // with the copy, and a failed copy would publish their deletion below.
    m_copy.table_id.clear();
    // Only the time of day becomes the current one; the date stays that of the source work.
    m_copy.create_date.setTime(QTime::currentTime());
    m_copy.WorkPosition = position;
    bool tablesCreated = false;
    if (!m_copy.RelationTables.isEmpty()) {
        findStandardForms();
        const QString mainId = takeMainTemplate(m_copy.RelationTables);
        if (!mainId.isEmpty()) {
            // RelationTables no longer holds the main template at this point, so it travels
            // separately from the others. The ids of the new tables reach m_copy.table_id through
            // getNewTableID, and only those that arrive before createProjWork is called are saved
            // with the work.
            publishTopic("ProjWorkEdit/newExcel", {position, mainId, m_copy.RelationTables, false});
            tablesCreated = true;
            // Put back so that the saved work refers to the full set of templates. The main one
            // now stands last: hidden, X, inspection becomes hidden, inspection, X.
            m_copy.RelationTables.append(mainId);
        }
    }
    const QString id
        = YDKServerManager::instance()->createProjWork(m_project->projectData()->projectInfo().proId, m_copy);
    QCoreApplication::processEvents();
    // An empty id means that the service did not create the work.
    if (!id.isEmpty()) {
        m_copy.id = id;
        const YDKProjWorkInfo copy = m_copy;
        // The list rebuilds every row on this signal, this one included: touch nothing after it.
        emit progress->stop();
        // The progress dialog is a child of this row, so it is deleted before the signal that may
        // take the row away.
        delete progress;
        doHideCpyWidget();
        m_positionEdit->clear();
        emit signalToWork(tablesCreated ? NewWorkWithTables : NewWork, copy);
        return;
    }
    YDKMessageBox::showInfo(QStringLiteral("复制作业失败"), this);
    if (tablesCreated) {
        // The work was not saved, so the tables made for it are removed again. The field holds ids
        // separated by commas: "a,b" publishes two deletions, while empty parts and "null" publish
        // none.
        for (const QString &tableId : m_copy.table_id.split(QLatin1Char(','))) {
            if (!tableId.isEmpty() && !sameTextIgnoringCase(tableId, QStringLiteral("null")))
                publishTopicValue("ProjWorkEdit/delWork", tableId);
        }
    }
    emit progress->stop();
    delete progress;
}

void YDKProjectWorkItem::doDelWork()
{
    // The text "null", in upper or lower case, marks a work without tables; such a work is deleted
    // without a question. Otherwise every answer but 1024 leaves the work and its tables as they
    // are.
    const bool hasTables = !sameTextIgnoringCase(m_work->table_id, QStringLiteral("null"));
    if (hasTables && YDKMessageBox::showQuestion(QStringLiteral("存在参考表格,是否删除?"), this) != 1024)
        return;
    // The work goes first: its tables are only deleted once the service has let it go.
    if (!YDKServerManager::instance()->delProWork(m_work->id)) {
        YDKMessageBox::showInfo(kTextDeleteFailed, this);
        return;
    }
    if (hasTables) {
        for (const QString &tableId : m_work->table_id.split(QLatin1Char(','))) {
            if (!tableId.isEmpty())
                publishTopicValue("ProjWorkEdit/delWork", tableId);
        }
    }
    // The record is copied because the receiver gets it by value and the row itself holds only a
    // pointer to it.
    const YDKProjWorkInfo work = *m_work;
    emit signalToWork(WorkDeleted, work);
}
