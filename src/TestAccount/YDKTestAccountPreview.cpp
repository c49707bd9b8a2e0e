/*
 * Builds a fixed-size, frameless dialog from a bundle of texts and fills its table row by row
 * through addRow. OK stores the typed name and accepts, while Cancel rejects. Rows are copied as
 * text, so the table keeps what the ledger showed when they were added. Titles, ledger columns and
 * the message for an empty name come from m_texts, which lets differing previews share this frame.
 */
#include "YDKTestAccountPreview.h"

#include "YDKMessageBox.h"
#include "YDKSharedConstants.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The widths add up to 510 pixels: the dialog's 532 less 1 on either side for the border and 10 on
// either side for the table's margins.
constexpr int kPreviewColumnWidths[] = {50, 150, 80, 100, 50, 80};
} // namespace

YDKTestAccountPreview::YDKTestAccountPreview(const Texts &texts, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::CustomizeWindowHint)
    , m_texts(texts)
    , m_titleLabel(new QLabel(texts.title))
    , m_nameLabel(new QLabel(texts.nameLabel))
    , m_nameEdit(new QLineEdit)
    , m_table(new QTableView)
    , m_okButton(new QPushButton(QStringLiteral("确定")))
    , m_cancelButton(new QPushButton(QStringLiteral("取消")))
    , m_model(new QStandardItemModel(0, 6, this))
{
    setWindowTitle(texts.windowTitle);
    setFixedSize(532, 350);
    setContentsMargins(1, 1, 1, 0);
    // The object name limits the border to the dialog itself; a plain QWidget rule would also
    // frame the children.
    setObjectName(QStringLiteral("YDKCountDisplay"));
    setStyleSheet(QStringLiteral("QWidget#YDKCountDisplay{border: 1px solid #4c74a2}"));

    auto *titleBar = new QWidget;
    titleBar->setFixedHeight(24);
    titleBar->setStyleSheet(QStringLiteral("background: #eeeeee"));
    m_titleLabel->setStyleSheet(QStringLiteral("color:#4c76a3"));
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addSpacing(12);
    titleRow->addWidget(m_titleLabel);

    m_nameLabel->setStyleSheet(QStringLiteral("color:#666666"));
    m_nameEdit->setFixedSize(256, 26);
    m_nameEdit->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #dbdbdc;}QLineEdit:hover { border: 1px solid rgb(30, 170, 230);}"));
    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(10, 10, 10, 0);
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_nameEdit);
    nameRow->addStretch();

    m_model->setHorizontalHeaderLabels(texts.columnTitles);
    QFont font = m_table->font();
    font.setFamily(QStringLiteral("EUDC"));
    m_table->setFont(font);
    m_table->setObjectName(QStringLiteral("YDKCountDisplayView"));
    m_table->setModel(m_model);
    m_table->setStyleSheet(kStyleTableView);
    m_table->horizontalHeader()->setStyleSheet(kStyleHeaderView);
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Widths can be set only now, because the header has no sections until the model is attached.
    for (int column = 0; column < 6; ++column)
        m_table->setColumnWidth(column, kPreviewColumnWidths[column]);
    auto *tableRow = new QHBoxLayout;
    tableRow->setContentsMargins(10, 8, 10, 0);
    tableRow->addWidget(m_table);

    m_okButton->setStyleSheet(kStyleBlueButton);
    m_cancelButton->setStyleSheet(kStyleLightBlueButton);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->addSpacing(180);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();

    // As the rows are added to the dialog's layout, the widgets created above without a parent
    // become its descendants and are deleted with it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleBar);
    layout->addLayout(nameRow);
    layout->addLayout(tableRow);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &YDKTestAccountPreview::onOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &YDKTestAccountPreview::onCancel);
}

void YDKTestAccountPreview::addRow(const QModelIndex &index)
{
    const QAbstractItemModel *ledger = index.model();
    if (!ledger)
        return;
    // The row count before inserting is the new row's index, and one more is its number: with two
    // rows present, the third goes to row 2 and shows 3.
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    m_model->setData(m_model->index(row, 0), row + 1);
    // Column 0 holds the number, so entry i lands in column i + 1. The column of the passed index
    // plays no part.
    for (int i = 0; i < m_texts.ledgerColumns.size(); ++i) {
        const QString text = ledger->data(ledger->index(index.row(), m_texts.ledgerColumns.at(i))).toString();
        m_model->setData(m_model->index(row, i + 1), text, Qt::EditRole);
    }
}

void YDKTestAccountPreview::onOk()
{
    const QString name = m_nameEdit->text();
    // A refused name leaves the dialog open and tableName() unchanged.
    if (name.isEmpty()) {
        YDKMessageBox::showTip(m_texts.emptyNameMessage, this);
        return;
    }
    // Stored before accept, so tableName() is ready once exec returns.
    m_tableName = name;
    accept();
}

void YDKTestAccountPreview::onCancel()
{
    reject();
}
