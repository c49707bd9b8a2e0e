#include "YDKNewTableFrm.h"

#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKProgressDialog.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKSiteChoseFrm.h"
#include "YDKSpecialCharPopup.h"
#include "YDKUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// The related template's id on its list entry.
constexpr int kTemplateIdRole = Qt::UserRole + 1;

QCheckBox *entryBox(QListWidget *list, QListWidgetItem *item)
{
    return qobject_cast<QCheckBox *>(list->itemWidget(item));
}

// A template's check box in a list: a name wider than the list is drawn cut at a character
// boundary with an ellipsis, and its tool tip then holds the whole name. text() stays whole.
class NameCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = shownText(option);
        painter.drawControl(QStyle::CE_CheckBox, option);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QCheckBox::resizeEvent(event);
        QStyleOptionButton option;
        initStyleOption(&option);
        setToolTip(shownText(option) == text() ? QString() : text());
    }

private:
    QString shownText(const QStyleOptionButton &option) const
    {
        const QRect label = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        return fontMetrics().elidedText(text(), Qt::ElideRight, label.width());
    }
};

// Draws the name cell's placeholder as a placeholder: in the placeholder colour, never as a
// selected value, and an editor opened on it starts empty.
class PlaceholderDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view has already drawn the selected row's panel: cover it with the plain cell.
        if (index.data().toString() == YDKNewTableFrm::kPlaceholder)
            painter->fillRect(option.rect, option.palette.base());
        QStyledItemDelegate::paint(painter, option, index);
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text != YDKNewTableFrm::kPlaceholder)
            return;
        option->state &= ~QStyle::State_Selected;
        option->font.setItalic(true);
        const QColor grey = option->palette.color(QPalette::PlaceholderText);
        option->palette.setColor(QPalette::Text, grey);
        option->palette.setColor(QPalette::HighlightedText, grey);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && index.data().toString() == YDKNewTableFrm::kPlaceholder) {
            line->clear();
            line->setPlaceholderText(YDKNewTableFrm::kPlaceholder.trimmed());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

} // namespace

const QString YDKNewTableFrm::kPlaceholder = QStringLiteral("  请输入表格名称...");

YDKNewTableFrm::YDKNewTableFrm(YDKProject *project, const QString &templateId, QWidget *parent)
    : YDKWidget(parent)
    , m_project(project)
    , m_templateId(templateId)
    , m_nameTable(new QTableWidget(this))
    , m_inspectionList(new QListWidget(this))
    , m_supportingList(new QListWidget(this))
    , m_supervisionList(new QListWidget(this))
    , m_specialCharButton(
          new QPushButton(QIcon(QStringLiteral("://res/Icons/Symbol.png")), QStringLiteral("特殊字符"), this))
    , m_positionBox(new YDKPosComboBox(this))
    , m_specialCharPopup(new YDKSpecialCharPopup(this, m_specialCharButton))
{
    setWindowTitle(QStringLiteral("新建表格"));
    setWindowFlags(windowFlags()
        & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    const QFont labelFont(QStringLiteral("微软雅黑"), 10);
    m_nameTable->setObjectName(QStringLiteral("newlastTableList"));
    m_inspectionList->setObjectName(QStringLiteral("newTableList"));
    m_supportingList->setObjectName(QStringLiteral("newTableList"));
    m_supervisionList->setObjectName(QStringLiteral("newlastTableList"));
    m_specialCharButton->setObjectName(QStringLiteral("sitesetting"));
    m_positionBox->setObjectName(QStringLiteral("comboBox"));

    // First row: the name caption, the position box and the special characters.
    auto *nameCaption = new QLabel(QStringLiteral("表格名称:"), this);
    nameCaption->setFont(labelFont);
    nameCaption->setStyleSheet(QStringLiteral("color: #666666"));
    QLabel *positionCaption = YDKSiteChoseFrm::positionLink(this, [this] {
        YDKSiteChoseFrm::choosePosition(this, m_project->projectData()->projectInfo().proId,
            [this](const QString &position) { setTableEditText(position); });
    });
    positionCaption->setFont(labelFont);
    positionCaption->setStyleSheet(QStringLiteral("QLabel{color: #585858}"));
    m_positionBox->setFixedSize(190, 30);
    m_positionBox->setFont(QFont(QStringLiteral("EUDC")));
    if (m_positionBox->lineEdit())
        m_positionBox->lineEdit()->setPlaceholderText(QStringLiteral("请选择..."));
    m_positionBox->setTriggerFlags(YDKPosComboBox::ActivateOnFocusOut | YDKPosComboBox::ActivateOnReturn);
    readPositions();
    m_positionBox->setPositionList(m_positionNames);
    // No position is chosen yet: the placeholder shows.
    m_positionBox->setCurrentIndex(-1);
    m_specialCharButton->setFixedSize(90, 30);
    auto *positionGroup = new QHBoxLayout;
    positionGroup->setSpacing(7);
    positionGroup->addWidget(positionCaption);
    positionGroup->addWidget(m_positionBox);
    auto *first = new QHBoxLayout;
    first->addWidget(nameCaption);
    first->addStretch();
    first->addLayout(positionGroup);
    first->addWidget(m_specialCharButton);
    const int defaultTop = first->contentsMargins().top();
    first->setContentsMargins(10, defaultTop, 0, 0);

    // Second row: the name cell.
    m_nameTable->setAlternatingRowColors(true);
    m_nameTable->setFont(QFont(QStringLiteral("EUDC"), 10));
    m_nameTable->setMaximumWidth(553);
    m_nameTable->setColumnCount(1);
    m_nameTable->setRowCount(1);
    m_nameTable->setColumnWidth(0, 553);
    m_nameTable->horizontalHeader()->hide();
    m_nameTable->verticalHeader()->hide();
    m_nameTable->setContentsMargins(0, 0, 0, 0);
    m_nameTable->setItemDelegate(new PlaceholderDelegate(m_nameTable));
    m_nameTable->setItem(0, 0, new QTableWidgetItem(kPlaceholder));
    m_nameTable->setCurrentCell(0, 0);
    m_nameTable->item(0, 0)->setSelected(true);
    auto *second = new QHBoxLayout;
    second->addWidget(m_nameTable);

    // Third row: the three lists of related templates under their captions.
    auto *third = new QHBoxLayout;
    third->setSpacing(0);
    third->setContentsMargins(0, 12, 0, 12);
    const struct
    {
        const char *caption;
        const char *objectName;
        QListWidget *list;
    } columns[] = {{"检验批表格", "newtableLabel", m_inspectionList},
        {"施工配套用表", "newtableLabel", m_supportingList}, {"监理用表", "newlasttableLabel", m_supervisionList}};
    for (const auto &column : columns) {
        auto *caption = new QLabel(QString::fromUtf8(column.caption), this);
        caption->setObjectName(QLatin1String(column.objectName));
        caption->setFont(labelFont);
        caption->setFixedHeight(30);
        caption->setAlignment(Qt::AlignCenter);
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(caption);
        box->addWidget(column.list);
        third->addLayout(box);
    }
    third->addStretch();

    auto *okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("pushButton"));
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(200, 0, 0, 0);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();

    auto *main = new QVBoxLayout(this);
    main->addLayout(first, 1);
    main->addLayout(second, 3);
    main->addLayout(third, 4);
    main->addLayout(buttons, 3);
    main->setContentsMargins(10, 10, 10, 10);
    setMinimumHeight(500);
    setMinimumWidth(553);

    connect(okButton, &QPushButton::clicked, this, &YDKNewTableFrm::doNewTable);
    connect(cancelButton, &QPushButton::clicked, this, &YDKNewTableFrm::closeAllWidget);
    connect(m_specialCharButton, &QPushButton::clicked, this, &YDKNewTableFrm::showSpeChat);
    connect(m_specialCharPopup, &YDKSpecialCharPopup::speChar, this, &YDKNewTableFrm::insertSpeChar);
    connect(m_nameTable, &QTableWidget::itemDoubleClicked, this, &YDKNewTableFrm::checkInitText);
    connect(m_nameTable, &QTableWidget::itemClicked, this, &YDKNewTableFrm::setTableName);
    connect(m_positionBox, &YDKPosComboBox::sigFocusIn, this, &YDKNewTableFrm::setSiteName);
    connect(m_positionBox, &QComboBox::textActivated, this, &YDKNewTableFrm::setTableEditText);
    showReleationTalbes(m_templateId);
}

YDKNewTableFrm::~YDKNewTableFrm() = default;

void YDKNewTableFrm::readPositions()
{
    m_positionNames.clear();
    distinctLookupValues(m_project->projectData()->projectInfo().proId, m_positionNames);
}

void YDKNewTableFrm::addRelation(QListWidget *list, const QString &id, const QString &name, bool ticked, bool styled)
{
    auto *item = new QListWidgetItem(QStringLiteral(" "), list);
    item->setData(kTemplateIdRole, id);
    auto *box = new NameCheckBox(name, list);
    if (styled)
        box->setObjectName(QStringLiteral("checkBox"));
    // An entry without an id names no template to make: it cannot be chosen.
    box->setChecked(ticked && !id.isEmpty());
    box->setEnabled(!id.isEmpty());
    list->setItemWidget(item, box);
}

void YDKNewTableFrm::showReleationTalbes(const QString &templateId)
{
    m_inspectionList->clear();
    m_supportingList->clear();
    m_supervisionList->clear();
    YDKServerManager *server = YDKServerManager::instance();
    const QMultiMap<QString, QString> relations = server->getTemplateRelations(templateId);
    const QMultiMap<QString, QString> closeRelations = server->getTemplateCloseRelations(templateId);

    for (auto it = relations.cbegin(); it != relations.cend(); ++it) {
        const QString &name = it.value();
        if (name.contains(QLatin1Char('C')))
            addRelation(m_supportingList, it.key(), name, false, true);
        else if (name.contains(QLatin1Char('B')))
            addRelation(m_supervisionList, it.key(), name, false, false);
        else
            addRelation(m_inspectionList, it.key(), name, false, true);
    }
    for (auto it = closeRelations.cbegin(); it != closeRelations.cend(); ++it) {
        const QString &name = it.value();
        QListWidget *list = name.contains(QStringLiteral("隐蔽")) ? m_supportingList
            : name.contains(QLatin1Char('B'))                     ? m_supervisionList
                                                                  : m_inspectionList;
        addRelation(list, it.key(), name, true, true);
    }
}

QStringList YDKNewTableFrm::tickedRelations() const
{
    QStringList ids;
    for (QListWidget *list : {m_inspectionList, m_supportingList, m_supervisionList}) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const QCheckBox *box = entryBox(list, item);
            const QString id = item->data(kTemplateIdRole).toString();
            if (box && box->isChecked() && !id.isEmpty() && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

void YDKNewTableFrm::doNewTable()
{
    QTableWidgetItem *cell = m_nameTable->item(0, 0);
    if (!cell || cell->text().isEmpty()) {
        YDKMessageBox::showInfo(kTextNameEmpty, this);
        return;
    }
    m_tableName = cell->text();
    if (m_tableName == kPlaceholder) {
        YDKMessageBox::showTip(QStringLiteral("请输入表格名称"), this);
        return;
    }
    auto *busy = new YDKProgressDialog(this);
    emit busy->start();
    QStringList relations = tickedRelations();
    QString tableId;
    emit newExcel(m_tableName, m_templateId, relations, tableId);
    close();
    emit busy->stop();
    emit closeWidget();
    delete busy;
}

void YDKNewTableFrm::checkInitText()
{
    QTableWidgetItem *cell = m_nameTable->currentItem();
    if (cell && cell->text() == kPlaceholder)
        cell->setText(QString());
}

void YDKNewTableFrm::setTableEditText(const QString &position)
{
    m_positionBox->adoptPosition(m_project->projectData()->projectInfo().proId, position, m_positionNames);

    const QTableWidgetItem *cell = m_nameTable->currentItem();
    const QString name = cell ? cell->text() : QString();
    QString newName;
    if (name.isEmpty() || name == kPlaceholder) {
        newName = position;
    } else {
        newName = YDKPosComboBox::nameWithPosition(name, m_positionNames, position);
    }
    m_nameTable->setItem(0, 0, new QTableWidgetItem(newName));
}

void YDKNewTableFrm::showSpeChat()
{
    m_specialCharPopup->open();
}

void YDKNewTableFrm::insertSpeChar(const QString &text)
{
    if (m_insertTarget == 1) {
        m_positionBox->insertAtCursor(text);
        return;
    }
    QTableWidgetItem *cell = m_nameTable->currentItem();
    if (!cell)
        return;
    if (cell->text() == kPlaceholder)
        cell->setText(QString());
    cell->setText(cell->text() + text);
}

void YDKNewTableFrm::setEnableSpeBtn(bool enabled)
{
    m_specialCharButton->setEnabled(enabled);
}

void YDKNewTableFrm::setTableName()
{
    m_insertTarget = 0;
}

void YDKNewTableFrm::setSiteName()
{
    m_insertTarget = 1;
}

void YDKNewTableFrm::closeAllWidget()
{
    close();
    emit closeWidget();
}
