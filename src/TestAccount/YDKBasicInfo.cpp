/*
 * Lays out the input fields for a specimen's basic data in two columns and copies them to and from
 * one row of a model. The constructor fills the choices but reads no row; the owner calls loadRow
 * and writeRow with the row it means. The button writes nothing itself: it just emits the signal
 * that asks for the next step. The accessors hand out the fields themselves, so outside code can
 * read and change them directly.
 */
#include "YDKBasicInfo.h"

#include "RVNCustomLineEdit.h"
#include "RVNDateTimeEditEx.h"
#include "YDKCustomComboBox.h"
#include "YDKEntryStepParts.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKTestAccountModel.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace YDKEntryStep;

namespace {

// Grades offered for the material. The name has to match exactly; another material gives an empty
// list, and the strength box then has no choices.
QStringList designGrades(const QString &material)
{
    if (material == QStringLiteral("混凝土"))
        return {"C15", "C20", "C25", "C30", "C35", "C40", "C45", "C50", "C55", "C60", "C65", "C70", "C75", "C80"};
    if (material == QStringLiteral("砂浆"))
        return {"M2.5", "M5.0", "M7.5", "M10", "M15", "Mb2.5", "Mb5.0", "Mb7.5", "Mb10", "Mb15"};
    return {};
}

// The top margin lets the right column start lower than the left one. The layout has no parent
// yet; it gets an owner when it is added to the columns layout.
QFormLayout *fieldColumn(int top)
{
    auto *column = new QFormLayout;
    column->setContentsMargins(0, top, 0, 0);
    column->setVerticalSpacing(11); // 26 px fields, rows 37 px apart
    column->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return column;
}

} // namespace

// The model is kept as a plain pointer and not deleted here, so it must outlive the page. The
// fields are children of the page and go with it.
YDKBasicInfo::YDKBasicInfo(
    const QString &projectId, const QString &material, QAbstractItemModel *model, QWidget *parent)
    : YDKWidget(parent)
    , m_model(model)
    , m_makeDate(dateField(this))
    , m_position(new YDKPosComboBox(this))
    , m_specimenNo(new RVNCustomLineEdit(this))
    , m_quantity(new RVNCustomLineEdit(this))
    , m_category(new RVNCustomLineEdit(this))
    , m_curing(new YDKCustomComboBox(this))
    , m_size(new YDKCustomComboBox(this))
    , m_strength(new YDKCustomComboBox(this))
    , m_groups(new RVNCustomLineEdit(this))
{
    m_position->setObjectName(QStringLiteral("comboBox"));
    // A QComboBox has a line edit only while it is editable, so this comes before the use of
    // lineEdit() below.
    m_position->setEditable(true);
    m_position->setFont(QFont(QStringLiteral("EUDC")));
    m_position->lineEdit()->setPlaceholderText(QStringLiteral("请选择..."));
    QStringList positions;
    distinctLookupValues(projectId, positions);
    m_position->setPositionList(positions);
    // Cleared after the list is set, so that the page starts without a position and the
    // placeholder can show.
    m_position->setEditText(QString());

    // The user cannot type a category; it comes from loadRow or from code that uses
    // categoryField().
    m_category->setEnabled(false);
    m_curing->addItems({QStringLiteral("标准养护"), QStringLiteral("同条件养护")});
    m_size->addItems({"100*100*100", "150*150*150", "200*200*200", "70.0*70.7*70.7"});
    m_strength->addItems(designGrades(material));
    // A starting value of one group for a new entry; loadRow replaces it, even with an empty text.
    m_groups->setText(QStringLiteral("1"));

    const QList<QWidget *> fields {
        m_makeDate, m_position, m_specimenNo, m_quantity, m_category, m_curing, m_size, m_strength, m_groups};
    // One fixed size keeps the rows of both columns evenly spaced. A new field belongs in this
    // list too.
    for (QWidget *field : fields)
        field->setFixedSize(250, 26);

    auto *timeLabel = label(QStringLiteral("制作日期:"), this);
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    // The selector names the object, so the colour stays with this label.
    timeLabel->setStyleSheet(QStringLiteral("QLabel#timeLabel{color: #585858;}"));
    QFormLayout *left = fieldColumn(0);
    left->addRow(timeLabel, m_makeDate);
    left->addRow(label(QStringLiteral("代表部位:"), this), m_position);
    left->addRow(label(QStringLiteral("代表数量:"), this), m_quantity);
    left->addRow(label(QStringLiteral("养护条件:"), this), m_curing);
    left->addRow(label(QStringLiteral("设计强度:"), this), m_strength);
    QFormLayout *right = fieldColumn(63);
    right->addRow(label(QStringLiteral("试件编号:"), this), m_specimenNo);
    right->addRow(label(QStringLiteral("试件类别:"), this), m_category);
    right->addRow(label(QStringLiteral("试件尺寸:"), this), m_size);
    right->addRow(label(QStringLiteral("留置数组:"), this), m_groups);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addStretch();
    columns->addLayout(right);
    auto *button = stepButton(QStringLiteral("送养护"), this);
    connect(button, &QPushButton::clicked, this, &YDKBasicInfo::doSendYH);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(35, 45, 35, 35);
    layout->addLayout(columns);
    layout->addStretch();
    layout->addLayout(bottom);
}

// Counterpart of loadRow: a field added to one needs its line in the other, with the same column.
// The texts are not checked here, so an empty or non-numeric quantity is passed on as it stands.
void YDKBasicInfo::writeRow(int row)
{
    setCell(m_model, row, Part, m_position->currentText());
    setCell(m_model, row, Quantity, m_quantity->text());
    setCell(m_model, row, Category, m_category->text());
    setCell(m_model, row, Curing, m_curing->currentText());
    setCell(m_model, row, SpecimenNo, m_specimenNo->text());
    setCell(m_model, row, Size, m_size->currentText());
    setCell(m_model, row, DesignStrength, m_strength->currentText());
    setCell(m_model, row, Groups, m_groups->text());
    setCell(m_model, row, MakeDate, makeDateText());
}

void YDKBasicInfo::loadRow(int row)
{
    // Set as edit text and not chosen from the list, so a position that the project's list does
    // not contain is still shown.
    m_position->setEditText(cell(m_model, row, Part).toString());
    m_quantity->setText(cell(m_model, row, Quantity).toString());
    loadChoice(m_curing, cell(m_model, row, Curing).toString());
    m_category->setText(cell(m_model, row, Category).toString());
    m_specimenNo->setText(cell(m_model, row, SpecimenNo).toString());
    loadChoice(m_size, cell(m_model, row, Size).toString());
    loadChoice(m_strength, cell(m_model, row, DesignStrength).toString());
    m_groups->setText(cell(m_model, row, Groups).toString());
    // The cell holds the text that makeDateText gave, so a change of the field's display format
    // also changes what has to be read back here.
    loadDate(m_makeDate, cell(m_model, row, MakeDate).toString());
}

QString YDKBasicInfo::makeDateText() const
{
    return m_makeDate->text();
}

QString YDKBasicInfo::positionText() const
{
    return m_position->currentText();
}

// Only announces the step. The fields reach the model when writeRow is called, so the receiver has
// to see to that.
void YDKBasicInfo::doSendYH()
{
    emit doMainTain(1);
}

void YDKBasicInfo::insertSpeChar(const QString &character)
{
    // The text is rebuilt as a whole, so the character goes to the end wherever the cursor stands,
    // and typed text that is not in the list is kept.
    m_position->setEditText(m_position->currentText() + character);
}
