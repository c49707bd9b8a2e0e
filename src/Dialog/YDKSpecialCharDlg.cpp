/*
 * Builds the picker's widgets, reads the categories from the settings file and turns clicks into a
 * preview or a speChar() signal. A row of the category list is also the index into m_categoryKeys,
 * and the key found there names the settings group that holds the characters. The constructor's
 * order matters: the widgets must exist before they are connected or filled, and the settings must
 * be loaded before the list is.
 */
#include "YDKSpecialCharDlg.h"

#include "RVNBaseUtils.h"
#include "RVNScrollStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTextCodec>

namespace {
// Used for the column count, the row count and each cell's place, so the three stay in agreement.
constexpr int kColumns = 10;
}

YDKSpecialCharDlg::YDKSpecialCharDlg(QWidget *parent)
    : YDKWidget(parent)
{
    setupUi();
    loadSettings();
    fillCategories();
    connect(m_categoryList, &QListWidget::clicked, this, &YDKSpecialCharDlg::onShowSpeTable);
    connect(m_grid, &QTableWidget::doubleClicked, this,
        QOverload<const QModelIndex &>::of(&YDKSpecialCharDlg::onBtnInsertClicked));
    // QOverload picks between the two slots of this name: the button has no index to pass, the
    // double click does.
    connect(m_insertButton, &QPushButton::clicked, this, QOverload<>::of(&YDKSpecialCharDlg::onBtnInsertClicked));
    // closeWidget is a signal, so the picker does not close itself; YDKSpecialCharPopup connects
    // it to its frame's close().
    connect(m_closeButton, &QPushButton::clicked, this, &YDKSpecialCharDlg::closeWidget);
    // Without a category (no settings file, or no key in "Category") the picker stays empty.
    if (!m_categoryKeys.isEmpty()) {
        // Needed because setCurrentRow() does not emit clicked(), which otherwise fills the grid.
        showCategory(0);
        m_categoryList->setCurrentRow(0);
    }
}

YDKSpecialCharDlg::~YDKSpecialCharDlg()
{
    // The settings object was created without a parent, so nothing else deletes it.
    delete m_settings;
    // Receivers still hear this, since QObject drops the connections only later, in its own
    // destructor.
    emit enableBtn(true);
}

void YDKSpecialCharDlg::setupUi()
{
    setFixedSize(529, 500);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_categoryList = new QListWidget(this);
    m_categoryList->setObjectName(QStringLiteral("speChar"));
    m_categoryList->setFocusPolicy(Qt::NoFocus);
    m_categoryList->setFixedSize(86, 411);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("speTable"));
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setFixedSize(421, 411);

    m_insertButton = new QPushButton(QStringLiteral("插入"), this);
    m_insertButton->setObjectName(QStringLiteral("pushButton"));
    m_closeButton = new QPushButton(QStringLiteral("关闭"), this);
    m_closeButton->setObjectName(QStringLiteral("cancelButton"));

    m_preview = new QLabel(this);
    // The sheet names no font size; the 36 points come from the font set below.
    m_preview->setStyleSheet(QStringLiteral("font-family: \"EUDC\"; color: #585858; background-color: #FFFFFF;"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFixedSize(80, 60);
    QFont previewFont(QStringLiteral("EUDC"));
    previewFont.setPointSize(36);
    m_preview->setFont(previewFont);

    // setStyle() takes no ownership, so this one style must outlive both scroll bars.
    auto *scrollStyle = new RVNScrollStyle(this, false);
    scrollStyle->hoverArrows = true;
    m_grid->verticalScrollBar()->setStyle(scrollStyle);
    m_grid->horizontalScrollBar()->setStyle(scrollStyle);

    auto *lists = new QHBoxLayout;
    lists->setSpacing(8);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(m_categoryList, 2);
    lists->addWidget(m_grid, 8);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_preview);
    buttons->addStretch();
    buttons->addWidget(m_insertButton);
    buttons->addWidget(m_closeButton);
    buttons->setContentsMargins(2, -6, 0, 0);
    buttons->setSpacing(8);
    auto *main = new QVBoxLayout(this);
    main->addLayout(lists);
    main->addLayout(buttons);
    main->setContentsMargins(12, 0, 12, 2);
    main->setSpacing(0);

    QFont listFont(QStringLiteral("EUDC"));
    listFont.setPointSize(12);
    m_categoryList->setFont(listFont);
    m_grid->setFont(listFont);
    m_categoryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoryList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Ten columns of 40 pixels take 400 of the grid's 421, leaving 21 for the frame and the
    // vertical scroll bar.
    m_grid->setColumnCount(kColumns);
    for (int column = 0; column < kColumns; ++column)
        m_grid->setColumnWidth(column, 40);

    connect(m_grid, &QTableWidget::cellClicked, this, &YDKSpecialCharDlg::onCellClicked);
}

void YDKSpecialCharDlg::loadSettings()
{
    // The file name is appended directly, so exePath() has to end with a separator.
    m_settings = new QSettings(exePath() + QStringLiteral("YDKSpecialChar.ini"), QSettings::IniFormat);
    // Must come before the first read, or the Chinese text would be decoded with the wrong codec.
    m_settings->setIniCodec(QTextCodec::codecForName("GBK"));
    m_settings->beginGroup(QStringLiteral("Category"));
    m_categoryKeys = m_settings->allKeys();
    m_settings->endGroup();
}

void YDKSpecialCharDlg::fillCategories()
{
    // Adds a row even for an empty name, which keeps rows and keys aligned.
    for (const QString &key : qAsConst(m_categoryKeys))
        m_categoryList->addItem(m_settings->value(QStringLiteral("Category/") + key).toString().trimmed());
}

void YDKSpecialCharDlg::showCategory(int index)
{
    // clear() removes the items but keeps the ten columns; the rows are dropped separately.
    m_grid->clear();
    m_grid->setRowCount(0);
    if (index < 0 || index >= m_categoryKeys.size())
        return;
    const QString group = m_categoryKeys.at(index);
    m_settings->beginGroup(group);
    const QStringList keys = m_settings->allKeys();
    m_settings->endGroup();

    QString characters;
    for (const QString &key : keys)
        characters += m_settings->value(group + QLatin1Char('/') + key).toString();

    const int count = characters.size();
    // Rounds up and adds the hidden row: 23 characters give 1 + 32 / 10 = 4 rows, none gives 1.
    m_grid->setRowCount(1 + (count + kColumns - 1) / kColumns);
    for (int i = 0; i < count; ++i) {
        auto *item = new QTableWidgetItem(QString(characters.at(i)));
        item->setTextAlignment(Qt::AlignCenter);
        // Character 22 goes to row 3, column 2. The grid takes ownership of the item.
        m_grid->setItem(1 + i / kColumns, i % kColumns, item);
    }
    // Row 0 stays as an empty, hidden first row.
    m_grid->setRowHidden(0, true);
}

void YDKSpecialCharDlg::onShowSpeTable(const QModelIndex &index)
{
    if (index.isValid())
        showCategory(index.row());
}

void YDKSpecialCharDlg::onBtnInsertClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Cells after the last character have no item, so a double click there sends nothing.
    const QTableWidgetItem *item = m_grid->item(index.row(), index.column());
    if (item && !item->text().isEmpty())
        emit speChar(item->text());
}

// Uses the grid's current cell; without one, nothing is inserted.
void YDKSpecialCharDlg::onBtnInsertClicked()
{
    const QModelIndex index = m_grid->currentIndex();
    if (index.isValid())
        onBtnInsertClicked(index);
}

// Ignores the coordinates, as the click has already made the cell current. An empty cell clears
// the preview.
void YDKSpecialCharDlg::onCellClicked(int, int)
{
    const QTableWidgetItem *item = m_grid->currentItem();
    m_preview->setText(item ? item->text() : QString());
}

// Columns count from 1 here: column 3 shows category 2. The row only has to be above 0.
void YDKSpecialCharDlg::onListOcxClicked(int row, int column, int flag)
{
    if (row > 0 && column > 0 && flag == 0)
        showCategory(column - 1);
}

// Reports that a click happened, not which item it hit.
void YDKSpecialCharDlg::onItemClicked(QListWidgetItem *)
{
    emit updateImage();
}
