/*
 * Creates the controls of the common-positions window and stores them in the form's public
 * pointers. The small helpers build one kind of control each with shared settings, and setupUi()
 * stacks three sections with them: floors, pipeline segments and building elements, each with a
 * one-column table and its row buttons. No signal is connected and no table row is filled here;
 * that is left to the user of the form. Controls with a name of their own use their member's name,
 * while row buttons, collapse boxes and line edits share names within their kind.
 */
#include "YDKSiteSettingForm.h"

#include "RVNScrollStyle.h"
#include "YDKCustomComboBox.h"
#include "YDKResources.h"
#include "YDKSharedConstants.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

YDKCustomComboBox *choiceBox(const QString &name, const QStringList &choices, const QString &current, QWidget *parent)
{
    auto *box = new YDKCustomComboBox(parent);
    box->setObjectName(name);
    box->addItems(choices);
    // The items have to be added first, as the default is looked up by its text: "地下X层" is the
    // third underground style, so index 2. A default that differs from its list entry in spelling
    // gives -1, which is no entry's index.
    box->setCurrentIndex(box->findText(current));
    box->setReadOnly(true);
    box->setMinimumWidth(90);
    return box;
}

QSpinBox *spinBox(const QString &name, int maximum, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    // Set before the value: a new QSpinBox allows 0 to 99 and would cut a larger start value down
    // to 99.
    box->setRange(0, maximum);
    box->setValue(value);
    return box;
}

// The edits share one object name, so tell them apart by the form's members, not by a name lookup.
QLineEdit *lineEdit(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QStringLiteral("sitesettingLE"));
    return edit;
}

// Starts with no rows and a single column, which is why the column header is hidden. The minimum
// height of 90 leaves room for three rows of 24 pixels.
QTableWidget *table(const QString &name, QWidget *parent)
{
    auto *table = new QTableWidget(0, 1, parent);
    table->setObjectName(name);
    table->horizontalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(false);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->verticalScrollBar()->setStyle(new RVNScrollStyle(table));
    table->setMinimumHeight(90);
    return table;
}

// The three row buttons beside a table, stacked.
QVBoxLayout *rowButtons(QPushButton **add, QPushButton **del, QPushButton **clear, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    const QString texts[] = {QStringLiteral("增 行"), QStringLiteral("删 行"), QStringLiteral("清 空")};
    // Addresses of the caller's pointers, so the loop can store each new button in its form
    // member. Their order has to match texts[]: add, delete, clear.
    QPushButton **buttons[] = {add, del, clear};
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new QPushButton(texts[i], parent);
        (*buttons[i])->setObjectName(QStringLiteral("sitesetting"));
        (*buttons[i])->setFixedSize(70, 25);
        column->addWidget(*buttons[i]);
    }
    // Takes up the spare height, so the buttons stay at the top beside a tall table.
    column->addStretch();
    // The layout has no parent yet; the caller has to add it to one, which then owns it.
    return column;
}

// Icon and title of a section, with the collapse box at the right when there is one.
QHBoxLayout *sectionTitle(
    const QString &icon, const QString &text, QCheckBox **collapse, QWidget *parent, QLabel **titleOut = nullptr)
{
    auto *row = new QHBoxLayout;
    auto *image = new QLabel(parent);
    image->setFixedSize(34, 34);
    // Without an aspect-ratio mode scaled() fills the whole square, so an icon that is not square
    // gets distorted.
    image->setPixmap(QPixmap(icon).scaled(34, 34));
    auto *title = new QLabel(text, parent);
    title->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    row->addWidget(image);
    row->addWidget(title);
    row->addStretch();
    // A null collapse means the section cannot be folded, as with the floors. Otherwise the new
    // box is handed back through the pointer; both collapse boxes get the same object name.
    if (collapse) {
        *collapse = new QCheckBox(parent);
        (*collapse)->setObjectName(QStringLiteral("pipeLinePosition"));
        row->addWidget(*collapse);
    }
    if (titleOut)
        *titleOut = title;
    return row;
}

// For captions that no member keeps; the parent owns and deletes them.
QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

// host must not have a layout yet, since one is installed on it here. The controls end up in
// host's child tree, which deletes them; the form itself owns nothing.
void YDKSiteSettingForm::setupUi(QWidget *host)
{
    // Comes before the first icon path, because sectionTitle() loads its pixmap immediately and
    // resources registered later would leave it blank.
    ensureYDKResources();
    host->setWindowTitle(QStringLiteral("常用部位设置"));
    auto *main = new QVBoxLayout(host);
    main->setContentsMargins(20, 6, 20, 14);
    main->setSpacing(4);

    speCharButton = new QPushButton(QIcon(QStringLiteral("://res/Icons/Symbol.png")), QStringLiteral("特殊字符"), host);
    speCharButton->setObjectName(QStringLiteral("speCharButton"));
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(speCharButton);
    main->addLayout(top);

    // Floors.
    main->addLayout(sectionTitle(
        QStringLiteral(":/res/Icons/floor.png"), QStringLiteral("楼层信息的设置"), nullptr, host, &floorTitle));
    // Radio buttons exclude each other within one parent, so giving each section its own group box
    // keeps the floor mode independent of the pipeline mode.
    auto *floorBox = new QGroupBox(host);
    auto *floorLayout = new QVBoxLayout(floorBox);
    directFloorRadioButton = new QRadioButton(QStringLiteral("直接输入楼层信息"), floorBox);
    directFloorRadioButton->setObjectName(QStringLiteral("directFloorRadioButton"));
    // Checked while nothing is connected, so no slot hears of it. The controls of the smart mode
    // are neither hidden nor disabled here to match.
    directFloorRadioButton->setChecked(true);
    smartFloorRadioButton = new QRadioButton(QStringLiteral("智能输入楼层信息"), floorBox);
    smartFloorRadioButton->setObjectName(QStringLiteral("smartFloorRadioButton"));
    auto *floorModes = new QHBoxLayout;
    floorModes->addWidget(directFloorRadioButton);
    floorModes->addWidget(smartFloorRadioButton);
    floorModes->addStretch();
    floorLayout->addLayout(floorModes);

    underFloorSpinBox = spinBox(QStringLiteral("underFloorSpinBox"), 9999, 12, floorBox);
    overFloorSpinBox = spinBox(QStringLiteral("overFloorSpinBox"), 9999, 5, floorBox);
    overFloorComboBox = choiceBox(QStringLiteral("overFloorComboBox"), {QStringLiteral("X层"), QStringLiteral("第X层")},
        QStringLiteral("X层"), floorBox);
    underFloorComboBox = choiceBox(QStringLiteral("underFloorComboBox"),
        {QStringLiteral("-X层"), QStringLiteral("负X层"), QStringLiteral("地下X层")}, QStringLiteral("地下X层"),
        floorBox);
    floorNumComboBox = choiceBox(QStringLiteral("floorNumComboBox"), {QStringLiteral("大写"), QStringLiteral("小写")},
        QStringLiteral("小写"), floorBox);
    floorSortComboBox = choiceBox(QStringLiteral("floorSortComboBox"),
        {QStringLiteral("从低到高"), QStringLiteral("从高到低")}, QStringLiteral("从低到高"), floorBox);
    floorButton = new QPushButton(QStringLiteral("生 成"), floorBox);
    floorButton->setObjectName(QStringLiteral("floorButton"));
    floorButton->setFixedHeight(20);
    auto *floorGrid = new QGridLayout;
    // Go by the captions: underFloorSpinBox is the above-ground count and starts at 12,
    // overFloorSpinBox the underground count and starts at 5. The style boxes run the other way
    // round, with overFloorComboBox holding the above-ground styles.
    floorGrid->addWidget(label(QStringLiteral("地上层数："), floorBox), 0, 0);
    floorGrid->addWidget(underFloorSpinBox, 0, 1);
    floorGrid->addWidget(label(QStringLiteral("地下层数："), floorBox), 0, 2);
    floorGrid->addWidget(overFloorSpinBox, 0, 3);
    floorGrid->addWidget(label(QStringLiteral("地上层数样式："), floorBox), 1, 0);
    floorGrid->addWidget(overFloorComboBox, 1, 1);
    floorGrid->addWidget(label(QStringLiteral("地下层数样式："), floorBox), 1, 2);
    floorGrid->addWidget(underFloorComboBox, 1, 3);
    floorGrid->addWidget(label(QStringLiteral("楼层数字样式："), floorBox), 2, 0);
    floorGrid->addWidget(floorNumComboBox, 2, 1);
    floorGrid->addWidget(label(QStringLiteral("楼层排序样式："), floorBox), 2, 2);
    floorGrid->addWidget(floorSortComboBox, 2, 3);
    // Column 4 holds nothing else, so the button does not disturb the caption and input pairs in
    // columns 0 to 3.
    floorGrid->addWidget(floorButton, 2, 4);
    floorLayout->addLayout(floorGrid);
    floorTable = table(QStringLiteral("floorTable"), floorBox);
    auto *floorRows = new QHBoxLayout;
    floorRows->addWidget(floorTable);
    floorRows->addLayout(rowButtons(&floorAddButton, &floorDelButton, &floorClearButton, floorBox));
    floorLayout->addLayout(floorRows);
    // The three group boxes each have stretch 1 and the rows between them none, so the boxes share
    // spare height equally, and a hidden one leaves its share to the others.
    main->addWidget(floorBox, 1);

    // Pipeline segments.
    main->addLayout(sectionTitle(
        QStringLiteral(":/res/Icons/pipeline.png"), QStringLiteral("流水段信息设置"), &pipeLineCollapseBox, host));
    // The collapse box above is a child of host, not of this group box, so it stays visible and
    // usable while the group box is hidden.
    pipeLineGroupBox = new QGroupBox(host);
    auto *pipeLayout = new QVBoxLayout(pipeLineGroupBox);
    directPipLineRadioButton = new QRadioButton(QStringLiteral("直接生成分段信息"), pipeLineGroupBox);
    directPipLineRadioButton->setObjectName(QStringLiteral("directPipLineRadioButton"));
    directPipLineRadioButton->setChecked(true);
    simplePipLineRadioButton = new QRadioButton(QStringLiteral("简单生成分段信息"), pipeLineGroupBox);
    simplePipLineRadioButton->setObjectName(QStringLiteral("simplePipLineRadioButton"));
    advancedPipLineRadioButton = new QRadioButton(QStringLiteral("高级生成分段信息"), pipeLineGroupBox);
    advancedPipLineRadioButton->setObjectName(QStringLiteral("advancedPipLineRadioButton"));
    auto *pipeModes = new QHBoxLayout;
    pipeModes->addWidget(directPipLineRadioButton);
    pipeModes->addWidget(simplePipLineRadioButton);
    pipeModes->addWidget(advancedPipLineRadioButton);
    pipeModes->addStretch();
    pipeLayout->addLayout(pipeModes);

    // Two pages serve three modes: index 0 is the simple page and index 1 the advanced one, in the
    // order they are added. Direct mode has no page of its own, and page 0 is current at the start
    // although direct mode is checked.
    pipeLinePages = new QStackedWidget(pipeLineGroupBox);
    simplePage = new QWidget(pipeLinePages);
    pipeLineSpinBox = spinBox(QStringLiteral("pipeLineSpinBox"), 99, 12, simplePage);
    simpleStyleEdit = lineEdit(QStringLiteral("?轴"), simplePage);
    pipLineSimpleNumCombb = choiceBox(QStringLiteral("pipLineSimpleNumCombb"),
        {QStringLiteral("大写"), QStringLiteral("小写")}, QStringLiteral("小写"), simplePage);
    auto *simpleGrid = new QGridLayout(simplePage);
    simpleGrid->setContentsMargins(0, 0, 0, 0);
    // Caption, number and caption read as one sentence across the row, so their order matters.
    simpleGrid->addWidget(label(QStringLiteral("水平方向划分"), simplePage), 0, 0);
    simpleGrid->addWidget(pipeLineSpinBox, 0, 1);
    simpleGrid->addWidget(label(QStringLiteral("个流水段"), simplePage), 0, 2);
    simpleGrid->addWidget(label(QStringLiteral("分段样式："), simplePage), 1, 0);
    simpleGrid->addWidget(simpleStyleEdit, 1, 1);
    simpleGrid->addWidget(label(QStringLiteral("数字样式："), simplePage), 1, 2);
    simpleGrid->addWidget(pipLineSimpleNumCombb, 1, 3);
    // Column 4 is empty and takes the spare width, which keeps the inputs together at the left.
    simpleGrid->setColumnStretch(4, 1);
    pipeLinePages->addWidget(simplePage);

    advancedPage = new QWidget(pipeLinePages);
    // A plain line edit without a validator: it can hold any text, so whoever reads the count has
    // to convert and check it.
    axisCountEdit = lineEdit(QStringLiteral("12"), advancedPage);
    axisCountEdit->setFixedWidth(40);
    divisionEdit = lineEdit(QString(), advancedPage);
    // The separators, comma or space, are only announced here; the edit does not enforce them.
    divisionEdit->setToolTip(QStringLiteral("用逗号或空格隔开"));
    advancedStyleEdit = lineEdit(QStringLiteral("?-?轴"), advancedPage);
    pipeAdComboBox = choiceBox(QStringLiteral("pipeAdComboBox"), {QStringLiteral("大写"), QStringLiteral("小写")},
        QStringLiteral("小写"), advancedPage);
    suffixEdit = lineEdit(QString(), advancedPage);
    auto *advancedGrid = new QGridLayout(advancedPage);
    advancedGrid->setContentsMargins(0, 0, 0, 0);
    auto *axisRow = new QHBoxLayout;
    axisRow->addWidget(label(QStringLiteral("水平方向有"), advancedPage));
    axisRow->addWidget(axisCountEdit);
    axisRow->addWidget(label(QStringLiteral("轴号,划分在"), advancedPage));
    axisRow->addWidget(divisionEdit);
    axisRow->addWidget(label(QStringLiteral("轴号"), advancedPage));
    // Spans all six columns with a layout of its own, so the widths of this sentence do not
    // dictate the columns of the row below.
    advancedGrid->addLayout(axisRow, 0, 0, 1, 6);
    advancedGrid->addWidget(label(QStringLiteral("分段样式："), advancedPage), 1, 0);
    advancedGrid->addWidget(advancedStyleEdit, 1, 1);
    advancedGrid->addWidget(label(QStringLiteral("数字样式："), advancedPage), 1, 2);
    advancedGrid->addWidget(pipeAdComboBox, 1, 3);
    advancedGrid->addWidget(label(QStringLiteral("后缀："), advancedPage), 1, 4);
    advancedGrid->addWidget(suffixEdit, 1, 5);
    pipeLinePages->addWidget(advancedPage);
    pipeLayout->addWidget(pipeLinePages);

    pipeLineButton = new QPushButton(QStringLiteral("生 成"), pipeLineGroupBox);
    pipeLineButton->setObjectName(QStringLiteral("pipeLineButton"));
    pipeLineButton->setFixedHeight(20);
    autoCircleCheckBox = new QCheckBox(QStringLiteral("数字自动加圆圈"), pipeLineGroupBox);
    autoCircleCheckBox->setObjectName(QStringLiteral("autoCircleCheckBox"));
    autoCircleCheckBox->setStyleSheet(kStyleCheckBoxSpacing);
    intervalChatcomboBox = choiceBox(QStringLiteral("intervalChatcomboBox"), {QStringLiteral("-"), QStringLiteral("~")},
        QStringLiteral("-"), pipeLineGroupBox);
    // These controls sit outside the stacked pages, so switching the page does not affect them.
    auto *pipeActions = new QHBoxLayout;
    pipeActions->addWidget(autoCircleCheckBox);
    pipeActions->addWidget(label(QStringLiteral("间隔符样式："), pipeLineGroupBox));
    pipeActions->addWidget(intervalChatcomboBox);
    pipeActions->addStretch();
    pipeActions->addWidget(pipeLineButton);
    pipeLayout->addLayout(pipeActions);
    pipeLineTable = table(QStringLiteral("pipeLineTable"), pipeLineGroupBox);
    auto *pipeRows = new QHBoxLayout;
    pipeRows->addWidget(pipeLineTable);
    pipeRows->addLayout(rowButtons(&pipeLineAddButton, &pipeLineDelButton, &pipeLineClearButton, pipeLineGroupBox));
    pipeLayout->addLayout(pipeRows);
    main->addWidget(pipeLineGroupBox, 1);

    // Building elements.
    main->addLayout(sectionTitle(
        QStringLiteral(":/res/Icons/element.png"), QStringLiteral("构件信息设置"), &elementCollapseBox, host));
    elementGroupBox = new QGroupBox(host);
    elementTable = table(QStringLiteral("elementTable"), elementGroupBox);
    // This section has no modes and no generate button, so the row of table and buttons serves
    // directly as the group box's layout.
    auto *elementRows = new QHBoxLayout(elementGroupBox);
    elementRows->addWidget(elementTable);
    elementRows->addLayout(rowButtons(&elementAddButton, &elementDelButton, &elementClearButton, elementGroupBox));
    main->addWidget(elementGroupBox, 1);

    okButton = new QPushButton(QStringLiteral("确 定"), host);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(QStringLiteral("取 消"), host);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(okButton);
    bottom->addWidget(cancelButton);
    main->addLayout(bottom);
}
