/*
 * Offers a project's division tree on the left and the sub-items of the clicked sub-division as
 * buttons on the right. loadDivisionTree() fills the tree model together with m_subItems, the hash
 * from sub-division id to the text its sub-item names are read from, so it has to run before a
 * click can find anything. A tree click looks up the id and rebuilds the buttons, and a button
 * click records the sub-item. The choices stay in three string members until OK emits them.
 */
#include "YDKSelecteSubItemWidget.h"

#include "ProjTreeRole.h"
#include "RVNScrollStyle.h"
#include "YDKSharedConstants.h"
#include "YDKTreeBuilders.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, const QString &objectName, QWidget *parent)
{
    QFont font(QStringLiteral("宋体"), 10);
    // 75 is QFont::Bold on Qt's 0 to 99 weight scale.
    font.setWeight(75);
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(font);
    label->setFixedHeight(36);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

YDKSelecteSubItemWidget::YDKSelecteSubItemWidget(QWidget *parent)
    : QWidget(parent)
{
    initWidget();
}

// Runs once, from the constructor: it creates each control and installs the top-level layout
// without checking for existing ones.
void YDKSelecteSubItemWidget::initWidget()
{
    m_treeView = new QTreeView(this);
    m_treeView->setObjectName(QStringLiteral("workTree"));
    m_treeView->setFixedWidth(295);
    m_treeView->verticalScrollBar()->setStyle(new RVNScrollStyle(m_treeView));
    m_treeView->setWordWrap(false);
    m_model = new QStandardItemModel(this);
    m_treeView->setModel(m_model);
    m_treeView->header()->setVisible(false);
    m_treeView->setDragEnabled(false);
    m_treeView->setFocusPolicy(Qt::NoFocus);
    m_treeView->setExpandsOnDoubleClick(true);
    // Standard items are editable by default; without this a double click would edit a name as
    // well as expand the row.
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_treeView, &QTreeView::clicked, this, &YDKSelecteSubItemWidget::doItemClicked);

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(caption(QStringLiteral("分部(子分部)"), QStringLiteral("WorkDivisionFirst"), this));
    left->addWidget(m_treeView);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("projWorkBreakdown"));
    m_panel->setFixedWidth(337);
    // Only a placeholder: initBreakDownWidget() deletes this layout and installs a new one each
    // time. m_buttonGroup stays null until that first call.
    m_panelLayout = new QVBoxLayout(m_panel);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(caption(QStringLiteral("分项"), QStringLiteral("WorkDivision"), this));
    right->addWidget(m_panel);

    auto *okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setStyleSheet(kStyleBlueButton);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setStyleSheet(kStyleLightBlueButton);
    connect(okButton, &QPushButton::clicked, this, &YDKSelecteSubItemWidget::doOkBtnClicked);
    connect(cancelButton, &QPushButton::clicked, this, &YDKSelecteSubItemWidget::doCloseWidget);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(20, 20, 20, 20);
    main->addLayout(columns);
    main->addLayout(buttons);
    // The columns (295 + 337) and the side margins (2 x 20) use 672 of the 680 pixels, which
    // leaves 8 for the gap between the columns; change these widths together.
    setFixedSize(680, 560);
}

void YDKSelecteSubItemWidget::loadDivisionTree(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;
    divisionTreeToModel(m_model, m_subItems, bytes);
}

void YDKSelecteSubItemWidget::doItemClicked(const QModelIndex &index)
{
    const QVariant level = index.data(DivisionFloodTypeRole);
    if (level.type() == QVariant::Int && level.toInt() == 1) {
        // The round trip through int gives the key its plain decimal form: "007" becomes "7", and
        // text that is no number becomes "0".
        const QString id = QString::number(index.data(DivisionIdRole).toString().toInt());
        QStringList names;
        breakdownItem(id, names);
        // The old sub-item belongs to the previous sub-division; kept, it would be reported with
        // the new one if OK came before a button click.
        m_subItem.clear();
        m_subDivision = index.data(Qt::DisplayRole).toString();
        initBreakDownWidget(names);
    }
    m_division = index.parent().isValid() ? index.parent().data(Qt::DisplayRole).toString() : QString();
}

void YDKSelecteSubItemWidget::breakdownItem(const QString &id, QStringList &names)
{
    const auto found = m_subItems.constFind(id);
    if (found == m_subItems.constEnd())
        return;
    names.append(attachedNameList(found.value()));
}

void YDKSelecteSubItemWidget::initBreakDownWidget(const QStringList &names)
{
    if (!m_buttonGroup) {
        m_buttonGroup = new QButtonGroup(m_panel);
        m_buttonGroup->setExclusive(true);
        connect(m_buttonGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &YDKSelecteSubItemWidget::doSelectedBreakDown);
    }
    // A sub-division without sub-items must not leave the previous one's buttons to choose.
    delete m_panelLayout;
    // Deleting the old layout freed its rows but not the buttons, which belong to m_panel and are
    // removed one by one. They are hidden at once because deleteLater() frees them only when
    // control is back in the event loop.
    m_panelLayout = new QVBoxLayout;
    for (QAbstractButton *old : m_buttonGroup->buttons()) {
        m_buttonGroup->removeButton(old);
        old->hide();
        old->deleteLater();
    }

    QHBoxLayout *row = nullptr;
    for (int i = 0; i < names.size(); ++i) {
        // Three buttons to a row: seven names start rows at 0, 3 and 6, giving rows of 3, 3 and 1.
        // A finished row is added when the next one starts, the last one after the loop.
        if (i % 3 == 0) {
            if (row)
                m_panelLayout->addLayout(row);
            row = new QHBoxLayout;
            row->setSpacing(5);
        }
        const QString &name = names.at(i);
        auto *button = new QPushButton(name.size() > 6 ? name.left(6) + QStringLiteral("...") : name, m_panel);
        button->setFixedSize(105, 33);
        button->setObjectName(QStringLiteral("breakdown"));
        // More than a hint: the caption may be cut to six characters, so doSelectedBreakDown()
        // reads the full name back from here.
        button->setToolTip(name);
        button->setCheckable(true);
        row->addWidget(button, i % 3, Qt::AlignLeft);
        m_buttonGroup->addButton(button);
    }
    if (row) {
        row->addStretch();
        m_panelLayout->addLayout(row);
    }
    m_panelLayout->addStretch();
    m_panel->setLayout(m_panelLayout);
    m_panelLayout->setContentsMargins(6, 10, 6, 10);
    m_panelLayout->setSpacing(6);
}

void YDKSelecteSubItemWidget::doSelectedBreakDown(QAbstractButton *button)
{
    m_subItem = button->toolTip();
}

void YDKSelecteSubItemWidget::doCloseWidget()
{
    emit closeWidget();
    close();
}

void YDKSelecteSubItemWidget::doOkBtnClicked()
{
    // Emitted before closing, so directly connected receivers have the choices first. Nothing is
    // checked here: parts not chosen go out as empty strings.
    emit signalBreakDown(m_division, m_subDivision, m_subItem);
    emit closeWidget();
    close();
}
