/*
 * Shows the project's overview details in an editable table and saves them to the service, then to
 * the open project. The constructor takes the details kept in YDKProjectData or asks the service
 * for them, buildTable() and fillUnitRows() lay them out, and add() gives a unit another name row.
 * m_unitRows holds the number of rows in each unit's block; building, adding and saving all find
 * the blocks by adding up its counts from kFirstUnitRow on, so it must match the table. OK leads
 * through onBtnOkClicked() and accept() to save(), and accept() asks for closing only after a
 * successful save.
 */
#include "YDKProjectOverview.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "RVNScrollStyle.h"
#include "YDKCustomComboBox.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKUserSession.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace {

static_assert(std::size(kProjectUnits) == YDKProjectOverview::kUnitCount, "one row block per unit");

// A name cell carries its entry's tag and changed flag, so both move with the row when rows
// are added or left empty; a cell without a tag is a new entry.
constexpr int kTagRole = Qt::UserRole;
constexpr int kChangedRole = Qt::UserRole + 1;

const QString kDetailsUnavailable = QStringLiteral("工程概况加载失败,请检查网络后重新打开");

// A new entry's tag: the unit key and the number after the tags given so far (empty texts are
// entries still waiting for theirs), skipping numbers already taken.
QString newUnitTag(int unit, const QStringList &taken)
{
    const QString key = QLatin1String(kProjectUnitKeys[unit]);
    const int given = int(std::count_if(taken.begin(), taken.end(), [](const QString &t) { return !t.isEmpty(); }));
    // Example: with key "k" and taken tags k1, k3 and one empty text, given is 2, k3 is taken and
    // the result is k4.
    for (int n = given + 1;; ++n) {
        const QString tag = key + QString::number(n);
        if (!taken.contains(tag))
            return tag;
    }
}

// The index is the row number. buildTable() and save() address rows 0 to 6 by number, so a change
// of order here must be made there as well.
const char *const kBasicLabels[YDKProjectOverview::kFirstUnitRow]
    = {"工程名称", "工程省份", "工程城市", "建筑面积", "结构类型", "基础类型", "施工许可证号"};

// The chosen text itself is saved, not its index, so rewording an entry leaves saved projects with
// a text that the list no longer holds.
const char *const kStructureTypes[] = {"框架结构", "框架剪力墙结构", "混凝土结构", "剪力墙结构", "砌体结构", "钢结构",
    "木结构", "网架和索膜结构", "劲钢（管）混凝土结构"};

const char *const kFoundationTypes[] = {"满堂（筏板）基础", "箱形基础", "条形基础", "独立基础", "桩基础"};

template<std::size_t N> QStringList texts(const char *const (&list)[N])
{
    QStringList out;
    for (const char *text : list)
        out << QString::fromUtf8(text);
    return out;
}

// A centred, flag-less black caption.
QTableWidgetItem *captionItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    // Without flags the cell can be neither edited nor selected and counts as disabled; the
    // explicit black keeps the caption from being drawn in the disabled colour.
    item->setFlags(Qt::NoItemFlags);
    item->setForeground(QColor(0, 0, 0, 255));
    return item;
}

QTableWidgetItem *valueItem(const QString &text)
{
    // The default flags stay, so the user can edit the cell; buildTable() removes them for the
    // province.
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

void fillBox(YDKCustomComboBox *box, const QStringList &choices, const QString &current)
{
    box->addItems(choices);
    box->setCurrentText(current);
    if (box->lineEdit())
        box->lineEdit()->setAlignment(Qt::AlignCenter);
}

} // namespace

YDKProjectOverview::YDKProjectOverview(YDKProject *project, QWidget *parent)
    : YDKWidget(parent)
    , m_project(project)
{
    YDKProjectData *data = m_project->projectData();
    m_details = data->projectDetails();
    // isEmpty marks details that were not fetched yet; once kept in the project they are reused
    // without asking the service.
    if (m_details.isEmpty) {
        const YDKProjectInfo info = data->projectInfo();
        m_details = YDKProjectManager::instance()->getProjDetails(info.proId, &m_detailsLoaded);
        m_details.projectName = info.proName;
        m_details.proId = info.proId;
        m_details.projectCity = info.city;
        m_details.projectAddress = regionName(info.location);
        // Defaults standing in for details the service did not deliver stay out of the
        // project, so a later opening asks again and nothing saves them over the real ones.
        if (m_detailsLoaded) {
            m_details.isEmpty = false;
            data->setProjectDetails(m_details);
        } else {
            YDKMessageBox::showInfo(kDetailsUnavailable, parentWidget());
        }
    }
    // The baseline for onBtnOkClicked(), which checks only a name that differs from it.
    m_openingName = m_details.projectName;
    publishTopicValue(LumoTopics::ChangeWindowTitle, m_openingName);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("工程概况"));
    setFixedSize(740, 570);

    buildTable();

    auto *addButton = new QPushButton(QIcon(QStringLiteral("://add")), QStringLiteral("添加行"), this);
    addButton->setObjectName(QStringLiteral("sitesetting"));
    auto *okButton = new QPushButton(QStringLiteral("确认"), this);
    okButton->setObjectName(QStringLiteral("pushButton"));
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(addButton, &QPushButton::released, this, &YDKProjectOverview::add);
    connect(okButton, &QPushButton::released, this, &YDKProjectOverview::onBtnOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &YDKProjectOverview::closeAllWidget);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(addButton);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(okButton);
    bottom->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(13, 8, 13, 13);
    layout->addLayout(top);
    layout->addWidget(m_table);
    layout->addLayout(bottom);
}

YDKProjectOverview::~YDKProjectOverview() = default;

void YDKProjectOverview::buildTable()
{
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("overview"));
    m_table->setShowGrid(true);
    auto *scrollStyle = new RVNScrollStyle(m_table, false);
    scrollStyle->hoverArrows = true;
    m_table->verticalScrollBar()->setStyle(scrollStyle);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setColumnCount(3);
    m_table->setColumnWidth(0, 150);
    m_table->setColumnWidth(1, 170);
    // The columns take 150 + 170 + 382 = 702 pixels of the 714 that the fixed width of 740 leaves
    // between the side margins of 13. Horizontal scrolling is off, so wider columns would be cut
    // off.
    m_table->setColumnWidth(2, 382);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setObjectName(QStringLiteral("overview"));
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setFont(QFont(QStringLiteral("EUDC")));
    const QStringList headers = {QStringLiteral("  类型"), QStringLiteral("  名称"), QStringLiteral("  属性值")};
    for (int c = 0; c < 3; ++c) {
        auto *header = new QTableWidgetItem(headers.at(c));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont bold = header->font();
        bold.setWeight(75);
        header->setFont(bold);
        m_table->setHorizontalHeaderItem(c, header);
    }

    for (const YDKProjectUnit &unit : kProjectUnits)
        m_unitNames << m_details.*unit.names;
    int rows = kFirstUnitRow;
    for (int u = 0; u < kUnitCount; ++u) {
        // A unit without names still gets one empty row to type into: 0 names give 1 row, 3 names
        // give 3.
        m_unitRows[u] = qMax(1, m_unitNames.at(u).size());
        rows += m_unitRows[u];
    }
    m_table->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c)
            m_table->setItem(r, c, new QTableWidgetItem);
    }

    // Basic information.
    m_table->setSpan(0, 0, kFirstUnitRow, 1);
    m_table->setItem(0, 0, captionItem(QStringLiteral("基本信息")));
    for (int r = 0; r < kFirstUnitRow; ++r)
        m_table->setItem(r, 1, captionItem(QString::fromUtf8(kBasicLabels[r])));
    m_table->setItem(0, 2, valueItem(m_details.projectName));
    QTableWidgetItem *province = valueItem(m_details.projectAddress);
    province->setFlags(Qt::NoItemFlags);
    m_table->setItem(1, 2, province);
    m_table->setItem(3, 2, valueItem(m_details.constructionArea));
    m_table->setItem(6, 2, valueItem(m_details.constructionPermit));

    m_cityBox = new YDKCustomComboBox;
    fillBox(
        m_cityBox, YDKUserSession::current()->getCities(regionCode(m_details.projectAddress)), m_details.projectCity);
    m_structureBox = new YDKCustomComboBox;
    fillBox(m_structureBox, texts(kStructureTypes), m_details.structureType);
    m_foundationBox = new YDKCustomComboBox;
    fillBox(m_foundationBox, texts(kFoundationTypes), m_details.baseType);
    // The table takes ownership of the boxes. In these three rows save() reads the box, not the
    // item beneath it.
    m_table->setCellWidget(2, 2, m_cityBox);
    m_table->setCellWidget(4, 2, m_structureBox);
    m_table->setCellWidget(5, 2, m_foundationBox);

    fillUnitRows();
}

void YDKProjectOverview::fillUnitRows()
{
    int row = kFirstUnitRow;
    for (int u = 0; u < kUnitCount; ++u) {
        const int count = m_unitRows[u];
        // A one-row block needs no span, and QTableView warns about a span of a single cell.
        if (count > 1) {
            m_table->setSpan(row, 0, count, 1);
            m_table->setSpan(row, 1, count, 1);
        }
        m_table->setItem(row, 0, captionItem(QString::fromUtf8(kProjectUnits[u].caption)));
        m_table->setItem(row, 1, captionItem(QStringLiteral("单位名称")));
        const QStringList &names = m_unitNames.at(u);
        const QStringList &tags = m_details.*kProjectUnits[u].tags;
        const QList<bool> &changed = m_details.*kProjectUnits[u].changed;
        for (int i = 0; i < count; ++i) {
            QTableWidgetItem *item = valueItem(i < names.size() ? names.at(i) : QString());
            // The three lists run parallel by index. A name beyond the end of the tags gets no tag
            // data, so save() gives it a new tag.
            if (i < names.size() && i < tags.size()) {
                item->setData(kTagRole, tags.at(i));
                item->setData(kChangedRole, changed.value(i, false));
            }
            m_table->setItem(row + i, 2, item);
        }
        row += count;
    }
}

// Adds an empty name row below the current one, inside that row's unit. Blocks are skipped until
// one holds r: with counts 1 and 3 and r = kFirstUnitRow + 2, the second unit is found, with first
// = kFirstUnitRow + 1. Having no current row gives -1, which the first test turns away like the
// basic rows.
void YDKProjectOverview::add()
{
    const int r = m_table->currentRow();
    if (r < kFirstUnitRow)
        return;
    int first = kFirstUnitRow;
    int unit = 0;
    for (; unit < kUnitCount; ++unit) {
        if (r < first + m_unitRows[unit])
            break;
        first += m_unitRows[unit];
    }
    if (unit == kUnitCount)
        return;
    ++m_unitRows[unit];
    m_table->insertRow(r + 1);
    for (int c = 0; c < 3; ++c)
        m_table->setItem(r + 1, c, valueItem(QString()));
    // The longer block needs its caption spans set anew, or the added row could show caption cells
    // of its own.
    m_table->setSpan(first, 0, m_unitRows[unit], 1);
    m_table->setSpan(first, 1, m_unitRows[unit], 1);
}

void YDKProjectOverview::onBtnOkClicked()
{
    QString name = m_table->item(0, 2)->text();
    // A name that differs from the opening one in case alone, or not at all, skips the name check.
    if (QString::compare(name, m_openingName, Qt::CaseInsensitive) == 0) {
        accept();
        return;
    }
    if (name.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("工程名称不能为空"), parentWidget());
        return;
    }
    // checkName() gets "#" as "%23", so "A#1" goes out as "A%231". Only this copy is changed:
    // save() reads the cell again and keeps the "#".
    name.replace(QLatin1Char('#'), QLatin1String("%23"));
    const QString userId = YDKUserSession::current()->getUserId();
    if (YDKServerManager::instance()->checkName(userId, name) != 1) {
        YDKMessageBox::showInfo(QStringLiteral("工程名称重复,请修改"), parentWidget());
        return;
    }
    accept();
    // accept() returns nothing, so m_saved tells whether the save went through; a refused one
    // leaves the title alone.
    if (!m_saved)
        return;
    name.replace(QLatin1String("%23"), QLatin1String("#"));
    publishTopicValue(LumoTopics::ChangeWindowTitle, name);
}

void YDKProjectOverview::accept()
{
    if (save())
        emit closeWidget();
}

bool YDKProjectOverview::save()
{
    if (!m_detailsLoaded) {
        YDKMessageBox::showInfo(kDetailsUnavailable, parentWidget());
        return false;
    }
    // Starting from a copy carries over whatever the table does not show and leaves m_details
    // unchanged if the service refuses.
    YDKProjectDetails details = m_details;
    details.proId = m_project->projectData()->projectInfo().proId;
    details.projectName = m_table->item(0, 2)->text();
    details.projectAddress = m_table->item(1, 2)->text();
    details.projectCity = m_cityBox->currentText();
    details.constructionArea = m_table->item(3, 2)->text();
    details.structureType = m_structureBox->currentText();
    details.baseType = m_foundationBox->currentText();
    details.constructionPermit = m_table->item(6, 2)->text();
    int row = kFirstUnitRow;
    for (int u = 0; u < kUnitCount; ++u) {
        QStringList &names = details.*kProjectUnits[u].names;
        QStringList &tags = details.*kProjectUnits[u].tags;
        QList<bool> &changed = details.*kProjectUnits[u].changed;
        names.clear();
        tags.clear();
        changed.clear();
        QList<int> fresh; // entries that need a new tag, once the kept ones are known
        for (int i = 0; i < m_unitRows[u]; ++i, ++row) {
            const QTableWidgetItem *item = m_table->item(row, 2);
            // An emptied cell drops its entry, tag included; the loop header still advances row,
            // so later units stay aligned.
            if (!item || item->text().isEmpty())
                continue;
            names << item->text();
            const QVariant tag = item->data(kTagRole);
            // fresh records the index that the empty placeholder is about to take in tags; the
            // placeholder keeps the three lists equally long.
            if (!tag.isValid())
                fresh << tags.size();
            tags << tag.toString();
            changed << item->data(kChangedRole).toBool();
        }
        // Example: rows tagged k1, none, k2 give tags k1, "", k2, and the gap becomes k3.
        // Numbering it inside the loop, before k2 was seen, would have made a second k2. Each
        // result is stored at once, so the next new entry counts it.
        for (int at : fresh)
            tags[at] = newUnitTag(u, tags);
    }

    // The service first: a save it did not take leaves the project as it was, and the dialog
    // open with the user's edits.
    m_saved = YDKServerManager::instance()->updateProjInfos(details.proId, details) == 1;
    if (!m_saved) {
        YDKMessageBox::showInfo(QStringLiteral("工程概况保存失败,请检查网络后重试"), parentWidget());
        return false;
    }
    m_details = details;
    m_project->projectData()->setProjectDetails(m_details);
    YDKProjectManager::instance()->setProjectName(m_details.projectName);
    return true;
}

// Nothing has to be undone: until save() the edits live only in the table and its boxes. Unlike
// accept(), this closes the widget itself before sending the signal.
void YDKProjectOverview::closeAllWidget()
{
    close();
    emit closeWidget();
}
