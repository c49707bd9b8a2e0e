/*
 * Lets the user edit a project's floor, pipeline segment and element names in three one-column
 * tables, which serve as the working copy between loading and saving. Data comes in through
 * loadPositions, is changed by typing, by the add, delete and clear buttons or by the series
 * generators, and goes out as one list through savePositions when the user confirms. The project
 * id has to be set before loading, because both loading and saving use it. Several slots serve
 * more than one button and use sender() to find out which table is meant, so they work only when a
 * signal calls them.
 */
#include "YDKSiteSettingFrm.h"

#include "RVNBaseUtils.h"
#include "YDKCustomComboBox.h"
#include "YDKMessageBox.h"
#include "YDKPositionReplacement.h"
#include "YDKServerManager.h"
#include "YDKSiteSettingForm.h"
#include "YDKSpecialCharPopup.h"
#include "YDKUtils.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextCodec>

namespace {

// These are compared with the text of the numbering combo boxes, so they have to match the form's
// entries exactly. Where kUpper is tested, any other text means plain digits.
const QString kUpper = QStringLiteral("大写");
const QString kLower = QStringLiteral("小写");

// The table takes ownership of the item. Even an empty name gets an item, which savePositions and
// insertSpeChar need in order to see the row.
void appendRow(QTableWidget *table, const QString &text)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(text));
}

// A cell that has no item reads as an empty string, the same as a cell with an empty name.
QString cellText(const QTableWidget *table, int row)
{
    const QTableWidgetItem *item = table->item(row, 0);
    return item ? item->text() : QString();
}

// The symbol file's text: by its byte-order mark, else UTF-8 when it is valid UTF-8, else GBK.
// Line breaks are no symbols and are dropped.
QString readSymbols(const QString &path)
{
    // A file that cannot be opened gives the same empty result as an empty file;
    // convertCircledNumbers takes both to mean that there are no symbols.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QString text;
    // With nullptr as the default codec, the lookup returns null when the bytes carry no
    // byte-order mark, which leads to the UTF-8 attempt below.
    if (QTextCodec *byBom = QTextCodec::codecForUtfText(bytes, nullptr)) {
        text = byBom->toUnicode(bytes);
    } else {
        // The state counts the byte sequences that are not valid UTF-8; a single one is enough to
        // have the whole file read again as GBK.
        QTextCodec::ConverterState state;
        text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars > 0)
            text = gbkToString(bytes.constData(), bytes.size());
    }
    // A mark left in the text would become the first symbol and shift every number by one.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return text;
}

// The pattern is compiled on first use and then shared. Chinese numerals are not digit runs, so
// names numbered with them yield no match here.
const QRegularExpression &digitRuns()
{
    static const QRegularExpression runs(QStringLiteral("\\d+"));
    return runs;
}

// Removes rows but not columns, so the column width set in loadPositions stays. Going from the
// bottom up keeps the remaining row numbers valid.
void clearTable(QTableWidget *table)
{
    for (int row = table->rowCount() - 1; row >= 0; --row)
        table->removeRow(row);
    table->clearContents();
}

// Both range marks count, because on_intervalChatcomboBox_currentIndexChanged may already have
// turned the hyphens into tildes.
bool hasInterval(const QString &name)
{
    return name.contains(QLatin1Char('-')) || name.contains(QLatin1Char('~'));
}

} // namespace

// Slots are attached in two ways: those named on_ through connectSlotsByName, the shared ones
// through the connect calls below. A control whose object name changes before connectSlotsByName
// runs would lose its slot without a compile error.
YDKSiteSettingFrm::YDKSiteSettingFrm(QWidget *parent)
    : YDKWidget(parent)
    , m_ui(std::make_unique<YDKSiteSettingForm>())
{
    m_ui->setupUi(this);
    // The "on_" slots find their controls by the form's names before they get the style names.
    QMetaObject::connectSlotsByName(this);
    // Starts as the direct mode, so the first click on the simple or advanced radio button counts
    // as a change of mode and clears the segment table.
    m_segmentMode = m_ui->directPipLineRadioButton;

    for (QPushButton *button : {m_ui->floorButton, m_ui->pipeLineButton, m_ui->okButton})
        button->setObjectName(QStringLiteral("pushButton"));
    for (QRadioButton *radio : {m_ui->directFloorRadioButton, m_ui->smartFloorRadioButton,
             m_ui->directPipLineRadioButton, m_ui->simplePipLineRadioButton, m_ui->advancedPipLineRadioButton})
        radio->setObjectName(QStringLiteral("findAndReplace"));
    m_ui->speCharButton->setObjectName(QStringLiteral("sitesetting"));
    m_ui->autoCircleCheckBox->setObjectName(QStringLiteral("QCheckBox"));

    // The filter lets eventFilter note which table had the focus last, the target for special
    // characters.
    for (QTableWidget *table : {m_ui->floorTable, m_ui->pipeLineTable, m_ui->elementTable})
        table->installEventFilter(this);
    // One slot serves three buttons and learns the table from tableOfButton; a further button
    // needs an entry there as well as a connection here.
    for (QPushButton *button : {m_ui->floorAddButton, m_ui->pipeLineAddButton, m_ui->elementAddButton})
        connect(button, &QPushButton::clicked, this, &YDKSiteSettingFrm::addTableWidget);
    for (QPushButton *button : {m_ui->floorDelButton, m_ui->pipeLineDelButton, m_ui->elementDelButton})
        connect(button, &QPushButton::clicked, this, &YDKSiteSettingFrm::delTableWidget);
    for (QPushButton *button : {m_ui->floorClearButton, m_ui->pipeLineClearButton, m_ui->elementClearButton})
        connect(button, &QPushButton::clicked, this, &YDKSiteSettingFrm::clearTableWidget);
    for (QRadioButton *radio : {m_ui->directFloorRadioButton, m_ui->smartFloorRadioButton})
        connect(radio, &QRadioButton::clicked, this, &YDKSiteSettingFrm::setFloorEnable);
    for (QCheckBox *box : {m_ui->pipeLineCollapseBox, m_ui->elementCollapseBox})
        connect(box, &QCheckBox::clicked, this, &YDKSiteSettingFrm::changeDlgHeight);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &YDKSiteSettingFrm::closeFrm);
    m_speCharPopup = new YDKSpecialCharPopup(this, m_ui->speCharButton);
    connect(m_speCharPopup, &YDKSpecialCharPopup::speChar, this, &YDKSiteSettingFrm::insertSpeChar);

    // Runs setFloorEnable with this radio button as sender, which disables the floor generator's
    // controls. A direct call would not have that sender and would enable them.
    emit m_ui->directFloorRadioButton->clicked(false);
}

// Defined here because the unique_ptr needs the complete YDKSiteSettingForm type to delete it, and
// the header only declares that type.
YDKSiteSettingFrm::~YDKSiteSettingFrm() = default;

// Appends to whatever the tables hold and clears nothing first, so it expects empty tables.
void YDKSiteSettingFrm::loadPositions()
{
    // A save that a stop cut short is finished first, so the tables show a whole list.
    const QString unfinished = YDKPositionReplacement::finishPending(m_projectId).message;
    if (!unfinished.isEmpty())
        YDKMessageBox::showInfo(unfinished, this);
    QTableWidget *tables[] = {m_ui->floorTable, m_ui->pipeLineTable, m_ui->elementTable};
    const char *const kinds[] = {"floor", "pipeline", "element"};
    for (int i = 0; i < 3; ++i) {
        tables[i]->setColumnWidth(0, 300);
        const QString kind = QLatin1String(kinds[i]);
        const auto positions = YDKServerManager::instance()->getPosition(m_projectId, kind);
        // Only the element table has default names. They are just rows at this point and reach the
        // service when the user confirms.
        if (i == 2 && positions->isEmpty()) {
            for (const char *name : {"柱", "梁", "板", "基础"})
                appendRow(tables[i], QString::fromUtf8(name));
            continue;
        }
        // The multi-map yields a kind's names last inserted first; the table keeps the reply's
        // order so that a save does not turn the stored order round.
        QStringList names = positions->values(kind);
        std::reverse(names.begin(), names.end());
        for (const QString &name : qAsConst(names))
            appendRow(tables[i], name);
    }

    m_ui->underFloorSpinBox->setValue(12);
    m_ui->overFloorSpinBox->setValue(5);
    m_ui->axisCountEdit->setText(QStringLiteral("12"));
    m_ui->pipeLineSpinBox->setValue(12);
    m_ui->divisionEdit->setToolTip(QStringLiteral("用逗号或空格隔开"));
    // setChecked does not emit clicked, so the radio buttons' slots do not run; the segment
    // controls are therefore set by hand below, to the same state as in
    // on_directPipLineRadioButton_clicked.
    m_ui->directFloorRadioButton->setChecked(true);
    m_ui->directPipLineRadioButton->setChecked(true);
    m_ui->pipeLinePages->setCurrentWidget(m_ui->simplePage);
    m_ui->pipeLineSpinBox->setEnabled(false);
    m_ui->simpleStyleEdit->setEnabled(false);
    m_ui->pipLineSimpleNumCombb->setEnabled(false);
    m_ui->pipeLineButton->setEnabled(false);
    m_ui->floorNumComboBox->setCurrentIndex(1);
    m_ui->pipLineSimpleNumCombb->setCurrentIndex(1);
    m_ui->pipeAdComboBox->setCurrentIndex(1);
}

// Gives digits, such as 12, or the Chinese numeral that chineseNumber writes into its second
// argument.
QString YDKSiteSettingFrm::numberText(int k, bool upper) const
{
    if (!upper)
        return QString::number(k);
    QString text;
    chineseNumber(k, text);
    return text;
}

void YDKSiteSettingFrm::on_floorButton_clicked()
{
    // The table is cleared through the clear button's signal because clearTableWidget picks its
    // table by sender(); called directly from here it would see floorButton and clear nothing.
    emit m_ui->floorClearButton->clicked(false);
    // Going by their use, underFloorSpinBox holds the number of floors above ground and
    // overFloorSpinBox the number below. The two style boxes that follow are read the other way
    // round: overFloorComboBox styles the floors above ground.
    const int above = m_ui->underFloorSpinBox->value();
    const int under = m_ui->overFloorSpinBox->value();
    const bool upper = m_ui->floorNumComboBox->currentText() == kUpper;
    const bool lowToHigh = m_ui->floorSortComboBox->currentText() == QStringLiteral("从低到高");
    const QString aboveStyle = m_ui->overFloorComboBox->currentText();
    const QString underStyle = m_ui->underFloorComboBox->currentText();

    // Floor 3 becomes 第3层 in the 第X层 style and 3层 in any other.
    auto aboveName = [&](int k) -> QString {
        const QString n = numberText(k, upper);
        const QString name = n + QStringLiteral("层");
        return aboveStyle == QStringLiteral("第X层") ? QStringLiteral("第") + name : name;
    };
    // Basement 2 becomes 负2层 or 地下2层; any style other than these two puts a dash in front.
    auto underName = [&](int k) -> QString {
        const QString n = numberText(k, upper);
        if (underStyle == QStringLiteral("负X层"))
            return QStringLiteral("负") + n + QStringLiteral("层");
        if (underStyle == QStringLiteral("地下X层"))
            return QStringLiteral("地下") + n + QStringLiteral("层");
        // The dash differs by order.
        const QString dash = lowToHigh ? QString(QChar(0x2014)) : QStringLiteral("-");
        return dash + n + QStringLiteral("层");
    };

    QTableWidget *table = m_ui->floorTable;
    // There is no floor 0. With 3 floors above, 2 below and the 负X层 style, low to high gives 负2层,
    // 负1层, 1层, 2层, 3层; the other branch gives the same floors from 3层 down to 负2层.
    if (lowToHigh) {
        for (int k = under; k >= 1; --k)
            appendRow(table, underName(k));
        for (int k = 1; k <= above; ++k)
            appendRow(table, aboveName(k));
    } else {
        for (int k = above; k >= 1; --k)
            appendRow(table, aboveName(k));
        for (int k = 1; k <= under; ++k)
            appendRow(table, underName(k));
    }
}

// The table is emptied before the style is checked, so a rejected style leaves it empty. Circling
// comes before the range mark is applied, since the advanced generator always writes a hyphen and
// the combo box may ask for a tilde.
void YDKSiteSettingFrm::on_pipeLineButton_clicked()
{
    emit m_ui->pipeLineClearButton->clicked(false);
    bool generated = false;
    if (m_ui->simplePipLineRadioButton->isChecked())
        generated = generateSimpleSegments();
    else if (m_ui->advancedPipLineRadioButton->isChecked())
        generated = checkAdvancedStyle();
    if (generated)
        on_autoCircleCheckBox_clicked();
    on_intervalChatcomboBox_currentIndexChanged(m_ui->intervalChatcomboBox->currentIndex());
}

// The question mark stands for the number: the style ?段 with a count of 3 and plain digits gives
// 1段, 2段, 3段.
bool YDKSiteSettingFrm::generateSimpleSegments()
{
    const QString style = m_ui->simpleStyleEdit->text();
    if (!style.trimmed().startsWith(QLatin1Char('?'))) {
        YDKMessageBox::showInfo(QStringLiteral("没有检测到?"), this);
        return false;
    }
    const QString rest = style.mid(1);
    // A digit in the fixed part would look like one more number to convertCircledNumbers, which
    // finds numbers by their digit runs.
    if (rest.contains(QRegularExpression(QStringLiteral("\\d")))) {
        YDKMessageBox::showInfo(QStringLiteral("样式不能有数字"), nullptr);
        return false;
    }
    const bool upper = m_ui->pipLineSimpleNumCombb->currentText() == kUpper;
    for (int i = 1; i <= m_ui->pipeLineSpinBox->value(); ++i)
        appendRow(m_ui->pipeLineTable, numberText(i, upper) + rest);
    return true;
}

// Checks the style and passes on only what follows the placeholder.
bool YDKSiteSettingFrm::checkAdvancedStyle()
{
    QString style = m_ui->advancedStyleEdit->text();
    if (!style.trimmed().contains(QStringLiteral("?-?"))) {
        YDKMessageBox::showInfo(QStringLiteral("没有检测到?-?"), this);
        return false;
    }
    // Word characters in front of the placeholder go with it: both ?-?段 and A?-?段 leave 段.
    static const QRegularExpression lead(
        QStringLiteral("^\\w*(\\?-\\?)"), QRegularExpression::UseUnicodePropertiesOption);
    style.remove(lead);
    if (style.contains(QRegularExpression(QStringLiteral("\\d")))) {
        YDKMessageBox::showInfo(QStringLiteral("样式不能有数字"), nullptr);
        return false;
    }
    generateAdvancedSegments(style);
    return true;
}

// Divides the axes 1 to count into ranges that end at the given points. With 12 axes and the
// points 4 and 8, start goes from 1 to 5 to 9, which gives 1-4, 5-8 and the closing 9-12, each
// followed by rest and suffix.
void YDKSiteSettingFrm::generateAdvancedSegments(const QString &rest)
{
    // Text that is not a number converts to 0 and so ends in the early return below.
    const int count = m_ui->axisCountEdit->text().toInt();
    const QString points = m_ui->divisionEdit->text();
    const QString suffix = m_ui->suffixEdit->text();
    const bool upper = m_ui->pipeAdComboBox->currentText() == kUpper;
    QTableWidget *table = m_ui->pipeLineTable;
    // Without axes there is nothing to divide (no "1-0" name).
    if (count < 1)
        return;

    // Any run of non-word characters separates two points, so full-width commas work as well as
    // plain commas and spaces.
    static const QRegularExpression separators(QStringLiteral("\\W+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList parts = points.split(separators, Qt::SkipEmptyParts);
    // One name per axis instead of ranges: chosen when no point is given, or when the only point
    // lies outside 2 to count - 1 and so divides nothing. With 12 axes, a lone 12 gives the names
    // 1 to 12.
    bool single = points.isEmpty();
    if (!single && parts.size() == 1) {
        const int v = parts.first().toInt();
        single = v < 2 || v >= count;
    }
    if (single) {
        for (int i = 1; i <= count; ++i)
            appendRow(table, numberText(i, upper) + rest + suffix);
        return;
    }

    // Compares by value, as sorting by text would put 10 before 4. The loop below relies on
    // ascending points.
    std::stable_sort(
        parts.begin(), parts.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    int start = 1;
    for (const QString &part : qAsConst(parts)) {
        const int v = part.toInt();
        // A repeated point, or one at the last axis, would give a range running backwards; the
        // closing range covers the last axis.
        if (v < 2 || v >= count || v < start)
            continue;
        // Plain numbering keeps the point as typed, so 04 stays 04.
        const QString end = upper ? numberText(v, true) : part;
        appendRow(table, numberText(start, upper) + QLatin1Char('-') + end + rest + suffix);
        start = v + 1;
    }
    // Every accepted point is below count, so start is at most count here and the last range
    // cannot run backwards.
    appendRow(table, numberText(start, upper) + QLatin1Char('-') + numberText(count, upper) + rest + suffix);
}

// Runs on a click and also after the segments are generated, where it applies the box's current
// state to the new rows.
void YDKSiteSettingFrm::on_autoCircleCheckBox_clicked()
{
    QCheckBox *box = m_ui->autoCircleCheckBox;
    // A click has already flipped the box by now; with no rows to convert, flipping it again
    // undoes the click.
    if (m_ui->pipeLineTable->rowCount() == 0)
        box->setChecked(!box->isChecked());
    // Only names generated with plain digits are converted. In the direct mode both conditions are
    // false and the rows stay as they are.
    const bool simpleLower
        = m_ui->simplePipLineRadioButton->isChecked() && m_ui->pipLineSimpleNumCombb->currentText() == kLower;
    const bool advancedLower
        = m_ui->advancedPipLineRadioButton->isChecked() && m_ui->pipeAdComboBox->currentText() == kLower;
    if (simpleLower || advancedLower)
        convertCircledNumbers();
}

void YDKSiteSettingFrm::convertCircledNumbers()
{
    // The position in this text is the number: the first character stands for 1, the twelfth for
    // 12. Lookup goes by QChar, so each symbol has to fit in one UTF-16 unit.
    const QString symbols = readSymbols(exePath() + QStringLiteral("SpecialSymbols.ini"));
    QCheckBox *box = m_ui->autoCircleCheckBox;
    if (symbols.isEmpty()) {
        // Without symbols the box goes back to unchecked and no row is touched.
        box->setChecked(false);
        return;
    }
    QTableWidget *table = m_ui->pipeLineTable;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *item = table->item(row, 0);
        if (!item)
            continue;
        QString name = item->text();
        if (box->isChecked()) {
            QList<QRegularExpressionMatch> runs;
            auto it = digitRuns().globalMatch(name);
            while (it.hasNext())
                runs << it.next();
            if (runs.isEmpty())
                continue;
            // A range has two numbers to convert, any other name only its first. In 11-12段 the
            // runs start at 0 and 3; the second is replaced first, and the first still starts at 0
            // afterwards.
            const int replaced = hasInterval(name) && runs.size() >= 2 ? 2 : 1;
            // From the back, so that the earlier run keeps its place.
            for (int i = replaced - 1; i >= 0; --i) {
                bool ok = false;
                const int value = runs[i].captured().toInt(&ok);
                // A number the file has no symbol for keeps its digits.
                if (ok && value >= 1 && value <= 100 && value <= symbols.size())
                    name.replace(runs[i].capturedStart(), runs[i].capturedLength(), symbols.at(value - 1));
            }
        } else {
            if (name.isEmpty() || !symbols.contains(name.at(0)))
                continue;
            // Each symbol is one character, so in a range the second one stands at position 2,
            // right after the range mark at position 1.
            QList<int> positions {0};
            if (hasInterval(name))
                positions << 2;
            // All symbols are collected before any is replaced, because a two-digit number such as
            // 12 makes the name longer and moves the second symbol away from position 2.
            QList<QChar> found;
            for (int pos : positions) {
                if (pos < name.size() && symbols.contains(name.at(pos)))
                    found << name.at(pos);
            }
            // The index counts from 0, hence the + 1: the symbol at index 4 turns back into 5.
            for (QChar symbol : qAsConst(found))
                name.replace(symbol, QString::number(symbols.indexOf(symbol) + 1));
        }
        item->setText(name);
    }
}

// Index 1 stands for the tilde and index 0 for the hyphen; any other index leaves the names alone.
// Every mark in a name is replaced, including one that belongs to the suffix.
void YDKSiteSettingFrm::on_intervalChatcomboBox_currentIndexChanged(int index)
{
    QTableWidget *table = m_ui->pipeLineTable;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *item = table->item(row, 0);
        if (!item)
            continue;
        QString name = item->text();
        if (index == 1)
            name.replace(QLatin1Char('-'), QLatin1Char('~'));
        else if (index == 0)
            name.replace(QLatin1Char('~'), QLatin1Char('-'));
        item->setText(name);
    }
}

// Leaves both the rows and m_segmentMode alone, so going from simple to direct and back to simple
// keeps the table.
void YDKSiteSettingFrm::on_directPipLineRadioButton_clicked()
{
    m_ui->pipeLineSpinBox->setEnabled(false);
    m_ui->simpleStyleEdit->setEnabled(false);
    m_ui->pipLineSimpleNumCombb->setEnabled(false);
    m_ui->pipeLinePages->setCurrentWidget(m_ui->simplePage);
    m_ui->pipeLineButton->setEnabled(false);
}

void YDKSiteSettingFrm::on_simplePipLineRadioButton_clicked()
{
    m_ui->pipeLineSpinBox->setEnabled(true);
    m_ui->simpleStyleEdit->setEnabled(true);
    m_ui->pipLineSimpleNumCombb->setEnabled(true);
    m_ui->pipeLineButton->setEnabled(true);
    m_ui->pipeLinePages->setCurrentWidget(m_ui->simplePage);
    // Clears the rows only when the last generator mode was a different one; a second click on the
    // same radio button keeps them.
    if (m_segmentMode != m_ui->simplePipLineRadioButton)
        clearTable(m_ui->pipeLineTable);
    m_segmentMode = m_ui->simplePipLineRadioButton;
    // setChecked emits no clicked signal, so this resets the box without converting any row.
    m_ui->autoCircleCheckBox->setChecked(false);
}

void YDKSiteSettingFrm::on_advancedPipLineRadioButton_clicked()
{
    m_ui->pipeLineButton->setEnabled(true);
    m_ui->pipeLinePages->setCurrentWidget(m_ui->advancedPage);
    if (m_segmentMode != m_ui->advancedPipLineRadioButton)
        clearTable(m_ui->pipeLineTable);
    m_segmentMode = m_ui->advancedPipLineRadioButton;
    m_ui->autoCircleCheckBox->setChecked(false);
}

// Goes by the sender, not by the argument: any sender other than directFloorRadioButton enables
// the generator controls.
void YDKSiteSettingFrm::setFloorEnable(bool)
{
    const bool smart = sender() != m_ui->directFloorRadioButton;
    for (QWidget *control :
        std::initializer_list<QWidget *> {m_ui->underFloorSpinBox, m_ui->overFloorSpinBox, m_ui->overFloorComboBox,
            m_ui->underFloorComboBox, m_ui->floorNumComboBox, m_ui->floorSortComboBox, m_ui->floorButton})
        control->setEnabled(smart);
    m_ui->floorTable->setEditTriggers(QAbstractItemView::DoubleClicked);
}

// Maps a button to the table of its section. The result is null for any other object, and the
// callers then do nothing.
QTableWidget *YDKSiteSettingFrm::tableOfButton(QObject *button) const
{
    if (button == m_ui->floorAddButton || button == m_ui->floorDelButton || button == m_ui->floorClearButton)
        return m_ui->floorTable;
    if (button == m_ui->pipeLineAddButton || button == m_ui->pipeLineDelButton || button == m_ui->pipeLineClearButton)
        return m_ui->pipeLineTable;
    if (button == m_ui->elementAddButton || button == m_ui->elementDelButton || button == m_ui->elementClearButton)
        return m_ui->elementTable;
    return nullptr;
}

void YDKSiteSettingFrm::addTableWidget()
{
    if (QTableWidget *table = tableOfButton(sender()))
        appendRow(table, QString());
}

void YDKSiteSettingFrm::delTableWidget()
{
    QTableWidget *table = tableOfButton(sender());
    if (!table)
        return;
    // Each selected row once, from the bottom up, so that no removal shifts a row still to go.
    QList<int> rows;
    for (const QModelIndex &index : table->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows))
        table->removeRow(row);
}

void YDKSiteSettingFrm::clearTableWidget(bool)
{
    if (QTableWidget *table = tableOfButton(sender()))
        clearTable(table);
}

// A checked box means collapsed. The height changes by the same 150 in both directions, so 600
// goes to 450 and back to 600. The signal carries the same step with its direction, -1 or 1. The
// rows of a hidden section are still saved.
void YDKSiteSettingFrm::changeDlgHeight()
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    QGroupBox *section = box == m_ui->pipeLineCollapseBox ? m_ui->pipeLineGroupBox
        : box == m_ui->elementCollapseBox                 ? m_ui->elementGroupBox
                                                          : nullptr;
    if (!section)
        return;
    if (box->isChecked()) {
        section->hide();
        setFixedHeight(height() - 150);
        emit updateDialogHeight(150, -1);
    } else {
        section->show();
        setFixedHeight(height() + 150);
        emit updateDialogHeight(150, 1);
    }
}

// Remembers the table, so that insertSpeChar still has its target after the focus has moved to the
// button or the popup. The event is only observed and goes on to the base class.
bool YDKSiteSettingFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_ui->floorTable || watched == m_ui->pipeLineTable || watched == m_ui->elementTable)
            m_targetTable = static_cast<QTableWidget *>(watched);
    }
    return YDKWidget::eventFilter(watched, event);
}

void YDKSiteSettingFrm::on_speCharButton_clicked()
{
    m_speCharPopup->open();
}

void YDKSiteSettingFrm::insertSpeChar(const QString &character)
{
    if (!m_targetTable)
        return;
    // Without a current cell the row and column are -1, item returns null and nothing is inserted.
    // The character goes to the end of the cell's text.
    if (QTableWidgetItem *item = m_targetTable->item(m_targetTable->currentRow(), m_targetTable->currentColumn()))
        item->setText(item->text() + character);
}

void YDKSiteSettingFrm::setEnableSpeBtn(bool enabled)
{
    m_ui->speCharButton->setEnabled(enabled);
}

// Sends all three tables as one list, with each table's rows from top to bottom. The kind names
// have to match those in loadPositions, or the saved names would not be found again.
bool YDKSiteSettingFrm::savePositions()
{
    const struct
    {
        QTableWidget *table;
        const char *kind;
    } sections[] = {{m_ui->floorTable, "floor"}, {m_ui->pipeLineTable, "pipeline"}, {m_ui->elementTable, "element"}};
    YDKPositionReplacement::List list;
    for (const auto &section : sections) {
        for (int row = 0; row < section.table->rowCount(); ++row) {
            if (section.table->item(row, 0))
                list.append({QLatin1String(section.kind), cellText(section.table, row)});
        }
    }
    const YDKPositionReplacement::Result result = YDKPositionReplacement::replace(m_projectId, list);
    // A failure keeps the tables for another try; a save that went through may still have
    // something to say (an earlier unfinished save it dropped).
    if (!result.message.isEmpty())
        YDKMessageBox::showInfo(result.message, this);
    // Judged by the outcome alone, since a message may come with a successful save too.
    return result.outcome == YDKPositionReplacement::Outcome::Replaced;
}

// After a failed save the form stays open with its rows. After a successful one updateChoseCombo
// goes out first, then the form closes and closeWidget is emitted.
void YDKSiteSettingFrm::on_okButton_clicked()
{
    if (!savePositions())
        return;
    emit updateChoseCombo();
    close();
    emit closeWidget();
}

// Closes without saving, so changes made in the tables are not sent to the service.
void YDKSiteSettingFrm::closeFrm()
{
    close();
    emit closeWidget();
}
