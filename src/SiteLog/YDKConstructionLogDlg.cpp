/*
 * Shows a month of daily site logs as a calendar beside a table area that holds the chosen day's
 * log. Double-clicking a day writes the open log, closes it and then opens the new one, fetching
 * its file from the cache folder or the server when needed. Saves take the document on the
 * window's own thread and write it on a one-thread worker, whose answer comes back as a queued
 * call. Two timers and the leaving actions feed that worker, while printing and copying save
 * directly. The flags m_saving, m_switching and m_leaving keep these paths from starting inside
 * one another. Every change to the logs is followed by a redraw of the calendar, which looks each
 * day up again.
 */
#include "YDKConstructionLogDlg.h"

#include "QAxWidget.h"

#include "ProjTreeRole.h"
#include "YDKCllWidget.h"
#include "YDKCopyConstructLogDlg.h"
#include "YDKDialog.h"
#include "YDKExcelTabInfo.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKPrintDlg.h"
#include "YDKProjWidgetTool.h"
#include "YDKProject.h"
#include "YDKServerManager.h"
#include "YDKSiteLogLog.h"
#include "YDKTabWidget.h"
#include "YDKTableSave.h"
#include "YDKUserSession.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

const QString kButtonStyle
    = QStringLiteral("QPushButton{width:76px;border: 1px solid #bed6ed;background: white;color:#94b2d2} "
                     "QPushButton:hover{border: 1px solid #8ed6ed;background:#92c0e1;color:white;}");
const QString kDayTableStyle = QStringLiteral(
    "QTableView{background-color:#e5ecf5} "
    "QTableView::item {color:#9c9c9c; background:url(://res/Images/shi_log_date_bg.png) center no-repeat;} "
    "QTableView::item:hover {color:#6eb5e4; background:url(://res/Images/shi_log_date_hover_bg.png) center "
    "no-repeat;} "
    "QTableView::item:selected {color:white; background:url(://res/Images/shi_log_date_selected_bg.png) center "
    "no-repeat;} ");
const QString kDayLabelStyle
    = QStringLiteral("QLabel{font: 75 12pt '微软雅黑';color:#9c9c9c;padding-top:-3px;} QLabel:hover{color:#6eb5e4} "
                     "QLabel:selected{color:white}");
const QString kDayCellStyle = QStringLiteral("QWidget{background: transparent;}");
const QString kLogPictureStyle = QStringLiteral("QLabel{border-image: url(:/res/Images/shi_log.png); margin-top:0px;}");
const QString kCopyPictureStyle
    = QStringLiteral("QLabel{border-image: url(:/res/Images/shi_log_1.png); margin-top:0px;}");
const QString kLogTabStyle = QStringLiteral(
    "QTabWidget::pane{margin-left:-8px; border-top: 1px solid #d7d7d7;padding-left:0px;margin-top: -1px;}"
    "QTabBar::tab{height:21px;"
    "font: 75 11pt '微软雅黑';"
    "margin-left: 1px; width:50px;padding:2px; padding-left:16px; color: #f39e5e; font-size: 17px; "
    "font-weight: bold; border: 1px solid #f29855; border-bottom: 0px;}");
// A log whose caption contains this mark is a copy that has not been opened yet. The calendar
// gives it a different picture, and opening the day strips the mark.
const QString kCopyMark = QStringLiteral("_复制");
const int kFirstYear = 2010;
const int kLastYear = 2040;

// The button is created without a parent; the layout it is added to gives it one, and with it an
// owner.
QPushButton *makeButton(const QString &name, const QString &text, const QString &icon)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    button->setMinimumHeight(30);
    button->setStyleSheet(kButtonStyle);
    return button;
}

// Replaces target with source; false when source cannot be copied.
bool copyOver(const QString &source, const QString &target)
{
    // QFile::copy refuses to write over an existing file, so the old target has to go first.
    if (QFile::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

} // namespace

// Order matters here. The boxes are set to today before the first redraw, today's log is created
// if there is none, and the table area, worker and timers must all exist before today's log is
// opened near the end, because opening runs through them.
YDKConstructionLogDlg::YDKConstructionLogDlg(YDKProject *project, YDKProjWidgetTool *tool, QWidget *parent)
    : QWidget(parent)
    , m_tool(tool)
    , m_project(project)
{
    buildUi();

    // Connected only after buildUi() has filled the boxes, so that adding the entries does not
    // redraw the calendar once for each.
    for (QComboBox *box : {m_yearComboBox, m_monthComboBox}) {
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, box](int index) { comboboxChanged(box->itemText(index)); });
    }
    const QDate today = QDate::currentDate();
    // A year outside the list leaves the box on its first entry.
    const int yearIndex = m_yearComboBox->findText(QString::number(today.year()));
    if (yearIndex >= 0)
        m_yearComboBox->setCurrentIndex(yearIndex);
    m_monthComboBox->setCurrentIndex(m_monthComboBox->findText(QString::number(today.month()) + QStringLiteral("月")));

    // The date text serves as both the name and the lookup key of the log, so today's log is
    // created under exactly the text it is later searched by.
    const QString todayText = dateText(today.year(), today.month(), today.day());
    if (!logExists(todayText)) {
        QStringList values;
        QString tableId;
        emit m_tool->doNewExcel(todayText, m_tool->logTemplateID(), values, tableId, todayText);
        comboboxChanged(QString());
    }

    connect(m_dateTable, &QTableWidget::cellDoubleClicked, this, &YDKConstructionLogDlg::dateTabelItemDoubleClicked);
    m_excelWidget = new YDKExcelWidget(m_project, m_tool);
    m_excelWidget->hideTabBar();
    m_excelWidget->hideStartupWidget();
    m_logCellVBox->addWidget(m_excelWidget, 1);
    // Redraws explicitly instead of relying on the boxes: setting a box to the entry it already
    // shows emits no signal, as with the month box in January.
    comboboxChanged(QString());

    // With a single thread the saves run one after another in the order they were handed over, so
    // two saves of the same log can never write its files at the same time.
    m_writer = std::make_unique<QThreadPool>();
    m_writer->setMaxThreadCount(1);
    m_saveTimer = new QTimer(this);
    m_saveTimer->setObjectName(QStringLiteral("logSaveTimer"));
    // This timer repeats at a fixed interval whether or not the user is typing. The single-shot
    // one below is started again by each edit, so it fires only after a pause of IdleSaveMs.
    m_saveTimer->setInterval(SaveIntervalMs);
    connect(m_saveTimer, &QTimer::timeout, this, &YDKConstructionLogDlg::saveOnTimer);
    m_idleSaveTimer = new QTimer(this);
    m_idleSaveTimer->setObjectName(QStringLiteral("logIdleSaveTimer"));
    m_idleSaveTimer->setSingleShot(true);
    m_idleSaveTimer->setInterval(IdleSaveMs);
    connect(m_idleSaveTimer, &QTimer::timeout, this, &YDKConstructionLogDlg::saveOnTimer);

    connect(m_createButton, &QPushButton::clicked, this, &YDKConstructionLogDlg::doCreateLog);
    connect(m_deleteButton, &QPushButton::clicked, this, &YDKConstructionLogDlg::doDeleteLog);
    connect(m_printButton, &QPushButton::clicked, this, &YDKConstructionLogDlg::doPrintLog);
    connect(m_copyButton, &QPushButton::clicked, this, &YDKConstructionLogDlg::showCopyLog);
    connect(m_backButton, &QPushButton::clicked, this, &YDKConstructionLogDlg::doBbackMainWnd);
    // Days fill the table four to a row from the top left: the 1st is cell (0,0), and the 31st
    // gives 30 / 4 = 7 and 30 % 4 = 2, cell (7,2). comboboxChanged() and doCreateLog() use the
    // same arithmetic, so the three must change together.
    const int row = (today.day() - 1) / 4;
    const int column = (today.day() - 1) % 4;
    m_dateTable->setCurrentCell(row, column);
    dateTabelItemDoubleClicked(row, column);
    // The copy dialog is given this window, and the signal carries the chosen dates to
    // doCopyLog().
    connect(this, &YDKConstructionLogDlg::copyLog, this, &YDKConstructionLogDlg::doCopyLog);
    restartTimedSaves();
}

YDKConstructionLogDlg::~YDKConstructionLogDlg()
{
    // The table area's last save, after this body, runs a loop of its own: no timed save of this
    // window, half gone by then, may start in it.
    disconnect(m_editWatch);
    // Stopping the timers is not enough by itself, since the edit watcher and saveOnTimer() start
    // the idle timer again for as long as this flag is set.
    m_timedSavesOn = false;
    m_saveTimer->stop();
    m_idleSaveTimer->stop();
    // The worker's saves reach the disk before the table area's own last save replaces them.
    if (m_writer)
        m_writer->waitForDone();
}

// Blocks the calling thread until the worker has nothing left to write. When it returns, a day
// change or a leave that was waiting for the worker has been carried out as well.
void YDKConstructionLogDlg::waitForBackgroundSaves()
{
    // The wait has to come first: a job posts its answer as its last step, so only after the wait
    // are all answers in the queue to be delivered.
    m_writer->waitForDone();
    // Their answers, and what waited for them (leaving the log, another day), are taken now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Only builds and arranges the widgets; the constructor connects them afterwards. Widgets are
// created without a parent and get one from the layout or panel they are put into.
void YDKConstructionLogDlg::buildUi()
{
    setObjectName(QStringLiteral("YDKConstructionLogDlg"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *left = new QWidget;
    left->setFixedWidth(300);
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(0);

    auto *header = new QWidget;
    header->setFixedHeight(93);
    header->setStyleSheet(QStringLiteral("background-color:#8ac5ea;"));
    auto *headerBox = new QHBoxLayout(header);
    headerBox->setContentsMargins(0, 0, 6, 0);
    auto *monthPanel = new QWidget;
    monthPanel->setStyleSheet(QStringLiteral("background-color: #6eb4e5;"));
    auto *monthBox = new QHBoxLayout(monthPanel);
    m_monthLabel = new QLabel;
    m_monthLabel->setObjectName(QStringLiteral("monthLabel"));
    m_monthLabel->setStyleSheet(QStringLiteral("font-size:50pt;color:white;"));
    auto *monthUnit = new QLabel(QStringLiteral("月"));
    monthUnit->setStyleSheet(QStringLiteral("color:white;"));
    monthBox->addWidget(m_monthLabel);
    monthBox->addWidget(monthUnit, 0, Qt::AlignBottom);
    headerBox->addWidget(monthPanel);
    auto *picture = new QLabel;
    picture->setFixedSize(75, 75);
    picture->setStyleSheet(QStringLiteral("border-image: url(:/res/Images/log_record_icon.png);margin:4px;"));
    headerBox->addWidget(picture);
    auto *counts = new QGridLayout;
    m_hasLogDaysLabel = new QLabel;
    m_hasLogDaysLabel->setObjectName(QStringLiteral("hasLogDaysLabel"));
    m_noLogDaysLabel = new QLabel;
    m_noLogDaysLabel->setObjectName(QStringLiteral("noLogDaysLabel"));
    auto *hasCaption = new QLabel(QStringLiteral("有记录"));
    auto *noCaption = new QLabel(QStringLiteral("无记录"));
    for (QLabel *l : {m_hasLogDaysLabel, m_noLogDaysLabel, hasCaption, noCaption})
        l->setStyleSheet(QStringLiteral("color:white;"));
    counts->addWidget(hasCaption, 0, 0);
    counts->addWidget(m_hasLogDaysLabel, 0, 1);
    counts->addWidget(noCaption, 1, 0);
    counts->addWidget(m_noLogDaysLabel, 1, 1);
    headerBox->addLayout(counts);
    leftBox->addWidget(header);

    auto *calendar = new QWidget;
    calendar->setStyleSheet(QStringLiteral("background-color: #e5ecf5;"));
    auto *calendarBox = new QVBoxLayout(calendar);
    calendarBox->setContentsMargins(0, 6, 0, 0);
    auto *boxes = new QHBoxLayout;
    m_yearComboBox = new QComboBox;
    m_yearComboBox->setObjectName(QStringLiteral("yearComboBox"));
    for (int year = kFirstYear; year <= kLastYear; ++year)
        m_yearComboBox->addItem(QString::number(year));
    m_monthComboBox = new QComboBox;
    m_monthComboBox->setObjectName(QStringLiteral("monthComboBox"));
    for (int month = 1; month <= 12; ++month)
        m_monthComboBox->addItem(QString::number(month) + QStringLiteral("月"));
    for (QComboBox *box : {m_yearComboBox, m_monthComboBox}) {
        box->setFixedSize(113, 26);
        boxes->addWidget(box);
    }
    calendarBox->addLayout(boxes);
    // Eight rows of four give 32 cells, enough for the 31 days of the longest month.
    m_dateTable = new QTableWidget(8, 4);
    m_dateTable->setObjectName(QStringLiteral("dateTableWidget"));
    m_dateTable->setFixedWidth(300);
    m_dateTable->setShowGrid(false);
    m_dateTable->setFrameShape(QFrame::NoFrame);
    m_dateTable->setFocusPolicy(Qt::NoFocus);
    m_dateTable->horizontalHeader()->hide();
    m_dateTable->verticalHeader()->hide();
    // Without this a double click would start editing the cell, while here it is meant to open the
    // day's log.
    m_dateTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dateTable->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < 8; ++r)
        m_dateTable->setRowHeight(r, 75);
    for (int c = 0; c < 4; ++c)
        m_dateTable->setColumnWidth(c, 73);
    m_dateTable->setStyleSheet(kDayTableStyle);
    calendarBox->addWidget(m_dateTable, 1);
    leftBox->addWidget(calendar, 1);
    outer->addWidget(left);

    auto *right = new QWidget;
    m_logCellVBox = new QVBoxLayout(right);
    m_logCellVBox->setObjectName(QStringLiteral("logCellVBox"));
    m_logCellVBox->setContentsMargins(0, 0, 0, 0);
    m_logCellVBox->setSpacing(0);
    auto *bar = new QWidget;
    bar->setFixedHeight(46);
    auto *barBox = new QHBoxLayout(bar);
    m_createButton
        = makeButton(QStringLiteral("createLogPushButton"), QStringLiteral("新建"), ":/res/Icons/createlog.png");
    m_deleteButton
        = makeButton(QStringLiteral("deleteLogPushButton"), QStringLiteral("删除"), ":/res/Images/delete_log_icon.png");
    m_printButton
        = makeButton(QStringLiteral("printLogPushButton"), QStringLiteral("打印"), ":/res/Images/log_print.png");
    m_copyButton = makeButton(QStringLiteral("copyLogPushButton"), QStringLiteral("复制"), ":/res/Images/copy_log.png");
    m_backButton = makeButton(QStringLiteral("backMainPushButton"), QStringLiteral("返回"), QString());
    for (QPushButton *b : {m_createButton, m_deleteButton, m_printButton, m_copyButton, m_backButton})
        barBox->addWidget(b);
    barBox->addStretch();
    // The button bar goes in first; the constructor later appends the table area with a stretch of
    // 1, so it takes all the height below the bar.
    m_logCellVBox->addWidget(bar);
    outer->addWidget(right, 1);
}

// Key of m_dayMap, for example "7_2" for the cell of the 31st.
QString YDKConstructionLogDlg::cellKey(int row, int column)
{
    return QString::number(row) + QLatin1Char('_') + QString::number(column);
}

// Month and day are not padded: 5 March 2024 gives "2024-3-5". Logs are created and looked up by
// this text, so with another format existing logs would no longer be found.
QString YDKConstructionLogDlg::dateText(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day);
}

// Gives an empty text for a cell that holds no day of the shown month, and also for row or column
// -1, since neither has an entry in the map.
QString YDKConstructionLogDlg::dateOfCell(int row, int column) const
{
    return m_dayMap.value(cellKey(row, column));
}

// A copy that still carries its mark counts as a log too, so no second log can be created on that
// day.
bool YDKConstructionLogDlg::logExists(const QString &date) const
{
    return m_tool->findLogTableItem(date, QString()) != nullptr;
}

// The working file of a log is named after its table id, not its date, so renaming a log leaves
// the path alone. No separator is inserted, so editPath() has to end with one.
QString YDKConstructionLogDlg::editFilePath(const QString &tableId) const
{
    return m_project->editPath() + tableId + QStringLiteral(".ydk");
}

void YDKConstructionLogDlg::tell(const QString &text)
{
    // The box deletes itself once it has run.
    auto *box = new YDKMessageBox;
    // The flags are passed along because setParent() with a parent alone clears the window flags,
    // which would turn the box into a child drawn inside this window.
    box->setParent(this, box->windowFlags());
    box->setButtonMode(1);
    box->setText(text);
    box->exec();
}

// Builds what is laid over one calendar cell: the day number with a small mark above it. isCopy
// only matters when hasLog is true.
QWidget *YDKConstructionLogDlg::dayCellWidget(int day, bool hasLog, bool isCopy)
{
    auto *cell = new QWidget;
    // The calendar panel's background colour reaches every widget below it; the day cell and its
    // labels must stay clear so the table's day pictures show through.
    cell->setObjectName(QStringLiteral("dayCell"));
    cell->setStyleSheet(kDayCellStyle);
    auto *box = new QVBoxLayout(cell);
    box->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    top->addStretch();
    // The mark label is added even on a day without a log, where it stays blank, so that the day
    // numbers sit at the same height in all cells.
    auto *mark = new QLabel;
    mark->setObjectName(QStringLiteral("logMark"));
    mark->setFixedSize(20, 20);
    if (hasLog)
        mark->setStyleSheet(isCopy ? kCopyPictureStyle : kLogPictureStyle);
    top->addWidget(mark);
    box->addLayout(top);
    auto *number = new QLabel(QString::number(day) + QStringLiteral("日"));
    number->setObjectName(QStringLiteral("dayLabel"));
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(kDayLabelStyle);
    box->addWidget(number);
    box->addStretch();
    return cell;
}

// Redraws the whole calendar from the two boxes. The argument is ignored, which is why callers
// pass an empty text when only the logs have changed and not the month.
void YDKConstructionLogDlg::comboboxChanged(const QString &)
{
    const int year = m_yearComboBox->currentText().toInt();
    QString monthText = m_monthComboBox->currentText();
    // Drops the trailing "月", so "12月" becomes "12" and can be converted.
    monthText.chop(1);
    const int month = monthText.toInt();
    // Takes leap years into account: February gives 29 days in 2024 and 28 in 2023.
    const int days = QDate(year, month, 1).daysInMonth();

    // Clearing drops the current cell; the day the user picked stays picked across a redraw.
    const int currentRow = m_dateTable->currentRow();
    const int currentColumn = m_dateTable->currentColumn();
    m_dateTable->clearContents();
    // clearContents() removes items but not the widgets set on cells, so without this loop the
    // days of a longer month would stay visible after changing to a shorter one.
    for (int r = 0; r < m_dateTable->rowCount(); ++r) {
        for (int c = 0; c < m_dateTable->columnCount(); ++c)
            m_dateTable->removeCellWidget(r, c);
    }
    // Emptied so that cells past the end of the new month have no date. Going from a month of 31
    // days to one of 30, cell (7,2) loses its entry and dateOfCell() returns an empty text for it.
    m_dayMap.clear();
    int withLog = 0;
    for (int d = 1; d <= days; ++d) {
        // The 10th, for example, gives 9 / 4 = 2 and 9 % 4 = 1, so it goes into row 2, column 1.
        const int row = (d - 1) / 4;
        const int column = (d - 1) % 4;
        const QString date = dateText(year, month, d);
        m_dayMap.insert(cellKey(row, column), date);
        QTreeWidgetItem *item = m_tool->findLogTableItem(date, QString());
        if (item)
            ++withLog;
        const bool isCopy = item && item->text(0).contains(kCopyMark);
        m_dateTable->setCellWidget(row, column, dayCellWidget(d, item != nullptr, isCopy));
    }
    // The cell is restored, not the date, so after a change of month the same day number is picked
    // in the new month. It may lie beyond that month's end, which doCreateLog() checks for.
    if (currentRow >= 0 && currentColumn >= 0)
        m_dateTable->setCurrentCell(currentRow, currentColumn);
    m_hasLogDaysLabel->setText(QStringLiteral(" %1天").arg(withLog));
    m_noLogDaysLabel->setText(QStringLiteral("%1天").arg(days - withLog));
    m_monthLabel->setText(QString::number(month));
}

// Saves on the calling thread and returns when done, unlike handToWorker(). True also means there
// was nothing to do: no log open, a save or failure box already under way, or an unmodified log
// with onlyModified set.
bool YDKConstructionLogDlg::saveOpenLog(bool onlyModified)
{
    const int index = m_excelWidget ? m_excelWidget->getCurrentIndex() : -1;
    if (index < 0 || m_saving)
        return true;
    if (onlyModified && !m_excelWidget->getCurrentTabInfo().modified)
        return true;
    // The failure box runs a loop of its own, in which the timer must not save again.
    m_saving = true;
    // saveTab() reports success as 1; any other value counts as a failure.
    const bool saved = m_excelWidget->saveTab(index, false) == 1;
    m_saving = false;
    return saved;
}

// Takes the open log's content now and leaves the writing to the worker. The written callback is
// called only if the result is Writing, later and on this window's thread; for Nothing and Failed
// the caller must act on the return value itself. Without a callback the outcome goes to
// backgroundSaveDone().
YDKConstructionLogDlg::Handed YDKConstructionLogDlg::handToWorker(
    bool onlyModified, std::function<void(bool saved)> written)
{
    const int index = m_excelWidget ? m_excelWidget->getCurrentIndex() : -1;
    if (index < 0 || m_saving)
        return Handed::Nothing;
    YDKExcelTabInfo &info = m_excelWidget->getTabInfoList()[index];
    // Text in a cell whose editor is still open need not have marked the log modified, so
    // m_typedSinceTaken counts as a change as well. Templates and imported files are not written
    // this way, even when onlyModified is false.
    if ((onlyModified && !info.modified && !m_typedSinceTaken) || info.isTemplate || info.importedFile)
        return Handed::Nothing;
    // Only the document and the configuration are taken here; packing and writing them is the
    // worker's.
    QByteArray config;
    try {
        if (info.cllWidget)
            info.cllWidget->getConfigBytes(config);
    } catch (const std::exception &e) {
        qCWarning(lcSiteLog) << "cannot write the configuration of" << info.filePath << e.what();
        return Handed::Failed;
    }
    YDKTableSave::TakenDocument document;
    if (!YDKTableSave::takeDocument(info.ocx, document))
        return Handed::Failed;
    // Cleared when the document is taken, not when it is written: an edit made during the write
    // sets the flag again and so is known to be missing from the file. If the write fails, the
    // answer below sets it back.
    info.modified = false;
    m_typedSinceTaken = false;
    // The job gets its own copies because info refers into the tab list, and the tab may be closed
    // before the worker reaches the job.
    const QString path = info.filePath;
    const QString cacheFolder = m_project->cacheFolderFor(path);
    // Apart from posting its answer, the job works only on the captured values and touches no
    // widget, as widgets may be used only on the thread they belong to.
    m_writer->start([this, document, config, path, cacheFolder, written] {
        const bool saved = YDKTableSave::writeFiles(document, config, path, cacheFolder);
        // Waited for by the destructor: the window is still there to take the answer.
        QMetaObject::invokeMethod(
            this,
            [this, path, saved, written] {
                if (!written) {
                    backgroundSaveDone(path, saved);
                    return;
                }
                // The tab is looked up again by path, since by now it may have been closed or
                // moved to another index; findTab() then gives a negative value and there is no
                // flag to restore.
                const int open = m_excelWidget->findTab(path);
                if (!saved && open >= 0)
                    m_excelWidget->getTabInfoList()[open].modified = true;
                written(saved);
            },
            Qt::QueuedConnection);
    });
    return Handed::Writing;
}

// False only when the document could not be taken. Nothing to save counts as success, and a write
// that fails later is reported through backgroundSaveDone() instead.
bool YDKConstructionLogDlg::saveInBackground(bool onlyModified)
{
    return handToWorker(onlyModified) != Handed::Failed;
}

// Writes the open log and then calls leave, telling it whether the file holds everything. If the
// worker has the log, leave runs later from its answer; otherwise it runs before this method
// returns, so callers must set their guard flags before calling.
void YDKConstructionLogDlg::writeThenLeave(std::function<void(bool written)> leave)
{
    const int index = m_excelWidget ? m_excelWidget->getCurrentIndex() : -1;
    const QString path = index >= 0 ? m_excelWidget->getCurrentFilePath() : QString();
    // False takes the log even if it is not marked modified, so the last state reaches the disk
    // before the log gives way.
    const Handed handed = handToWorker(false, [this, path, leave](bool saved) {
        // An edit made while the worker wrote is not in the written document.
        const int open = m_excelWidget->findTab(path);
        // If the write succeeded but the user typed meanwhile, the tab is modified again and leave
        // gets false, so the caller saves once more. A tab closed in the meantime has nothing left
        // to compare.
        leave(saved && (open < 0 || !m_excelWidget->getTabInfoList().at(open).modified));
    });
    // Nothing to write counts as written, unless the reason was a save still in progress
    // (m_saving), whose outcome is not known here. Failed gives false.
    if (handed != Handed::Writing)
        leave(handed == Handed::Nothing && !m_saving);
}

// Receives the result of the timed saves. After a failure the log is marked modified again,
// because the flag was cleared when the document was taken and a later save limited to modified
// logs would pass it over.
void YDKConstructionLogDlg::backgroundSaveDone(const QString &path, bool saved)
{
    if (saved)
        return;
    const int index = m_excelWidget->findTab(path);
    if (index >= 0)
        m_excelWidget->getTabInfoList()[index].modified = true;
    timedSaveFailed();
}

void YDKConstructionLogDlg::timedSaveFailed()
{
    // One failure box, not one a minute or one an edit: leaving the log or opening a day tries
    // again.
    m_saveTimer->stop();
    m_idleSaveTimer->stop();
    m_timedSavesOn = false;
    // Makes a save requested while the box is open return at once instead of starting.
    m_saving = true;
    YDKMessageBox::showInfo(QStringLiteral("表格保存失败"), m_excelWidget);
    m_saving = false;
}

// Undoes the stop made by timedSaveFailed(). A countdown left over from an earlier edit is
// dropped, and starting the repeating timer again gives it a full interval from now.
void YDKConstructionLogDlg::restartTimedSaves()
{
    m_timedSavesOn = true;
    m_idleSaveTimer->stop();
    m_saveTimer->start();
}

// Follows the control of the current tab only, so it has to be called after each newly opened log
// has become current. The old connection is cut first, so at most one control is watched.
void YDKConstructionLogDlg::watchOpenLog()
{
    disconnect(m_editWatch);
    m_typedSinceTaken = false;
    QAxWidget *control = m_excelWidget->getCurrentIndex() >= 0 ? m_excelWidget->getCurrentTabInfo().ocx : nullptr;
    if (!control)
        return;
    // The events that mark the log modified (the table area's rule) start the countdown again,
    // and so does every key typed into a cell whose editor is still open: the document taken
    // then holds that text, however long the user leaves the cell open.
    m_editWatch = connect(control, &QAxWidget::signal, this, [this](const QString &name) {
        // Only the beginning of the name is compared, so whatever follows the event name, such as
        // a parameter list, does not matter.
        const bool typed = name.startsWith(QLatin1String("EditChanged"));
        // Remembered even while timed saves are off, so that the next save limited to changed logs
        // still includes the typed text.
        m_typedSinceTaken = m_typedSinceTaken || typed;
        if (m_timedSavesOn && (typed || name.startsWith(QLatin1String("ChangeCell"))))
            m_idleSaveTimer->start();
    });
}

// Both timers end here. While a modal dialog is open, the idle timer is started again each time it
// fires, so the save is retried every IdleSaveMs until the dialog has gone.
void YDKConstructionLogDlg::saveOnTimer()
{
    // A dialog over the log (printing, copying) is working with it: tried again a little later.
    if (QApplication::activeModalWidget()) {
        if (m_timedSavesOn && !m_idleSaveTimer->isActive())
            m_idleSaveTimer->start();
        return;
    }
    if (!saveInBackground(true))
        timedSaveFailed();
}

void YDKConstructionLogDlg::closeAllWidget()
{
    // The flag is shared with doBbackMainWnd(): while the worker is still writing for one way of
    // leaving, a second click on either is ignored.
    if (m_leaving)
        return;
    m_leaving = true;
    writeThenLeave([this](bool written) {
        m_leaving = false;
        // What the worker could not write is saved here, saying "表格保存失败" when that fails too.
        if (!written)
            saveOpenLog(false);
        close();
        emit closeWidget();
    });
}

// Opens the log of a calendar cell. If one log is open, it is first written by the worker and the
// switch follows in the answer; with no tab or several tabs open, switchToDay() is called at once
// and does the closing and saving itself.
void YDKConstructionLogDlg::dateTabelItemDoubleClicked(int row, int column)
{
    // A copy gets its date as its name before anything else, so that a refusal leaves the open
    // log as it is.
    const QString date = dateOfCell(row, column);
    QTreeWidgetItem *item = m_tool->findLogTableItem(date, QString());
    if (item && item->text(0).contains(kCopyMark)) {
        // Keeps the part before the first underscore: "2024-3-5_复制" becomes "2024-3-5". The date
        // text itself contains none.
        const QString name = item->text(0).section(QLatin1Char('_'), 0, 0);
        // Rename on the service first so a refusal leaves caption and stored name equal.
        if (YDKServerManager::instance()->editTableName(item->data(0, TableIdRole).toString(), name) < 0)
            throw YDKException(QStringLiteral("修改名称失败"));
        item->setText(0, name);
    }
    // Set before the check below, so a click during a running switch only changes its target.
    // Clicking the 5th and then the 7th before the write is answered opens the 7th.
    m_nextDate = date;
    if (m_switching)
        return;
    if (m_excelWidget->getCurrentIndex() < 0 || m_excelWidget->getTabInfoList().size() != 1) {
        switchToDay(date, false);
        return;
    }
    m_switching = true;
    writeThenLeave([this](bool written) {
        m_switching = false;
        switchToDay(m_nextDate, written);
    });
}

// Closes what is open, then shows the log of the given date. written tells whether the open log is
// already on disk in full, and so may be closed without saving.
void YDKConstructionLogDlg::switchToDay(const QString &date, bool written)
{
    // Only one log is open at a time. Written on the worker, it closes without another save;
    // otherwise closing saves it here and asks when that fails.
    if (written) {
        m_excelWidget->closeTab(m_excelWidget->getCurrentIndex(), false, false);
        m_excelWidget->updateTabsVisibility();
    } else {
        m_excelWidget->closeAllTab();
    }
    // Opening a day also brings timed saves back after a failure had turned them off.
    restartTimedSaves();
    // Looked up afresh by date: the worker's write and the closing lie between the double click
    // and this point, so an item pointer from then is not relied on.
    QTreeWidgetItem *item = m_tool->findLogTableItem(date, QString());
    if (!item) {
        tell(QStringLiteral("此天没有建立日志！"));
        return;
    }
    const QString tableId = item->data(0, TableIdRole).toString();
    // Redrawn because a copy may just have lost its mark and now needs the picture of an ordinary
    // log.
    comboboxChanged(QString());

    const QString path = editFilePath(tableId);
    // A log that is still open after the closing above is brought to the front instead of being
    // opened a second time.
    const int open = m_excelWidget->findTab(path);
    if (open >= 0) {
        m_excelWidget->setCurrentIndex(open);
    } else {
        // A cached file takes precedence and replaces the working file. The server is asked only
        // if there is no working file after that, and a result below 1 means the download failed.
        const QString cached = m_project->cachePath() + tableId + QStringLiteral(".ydk");
        if (QFile::exists(cached))
            copyOver(cached, path);
        if (!QFile::exists(path)
            && YDKServerManager::instance()->downloadTable(tableId, m_project->editPath(), QString()) < 1) {
            YDKMessageBox::showInfo(YDKServerManager::instance()->downloadFailureText(), this);
            m_excelWidget->tabWidget()->setStyleSheet(kLogTabStyle);
            return;
        }
        if (m_excelWidget->openTable(path, item->text(0), nullptr, QString(), true) >= 0)
            m_excelWidget->setCurrentTabByPath(path);
    }
    // Comes after the opening, because it attaches to whichever tab is current at that moment.
    watchOpenLog();
    m_excelWidget->tabWidget()->setStyleSheet(kLogTabStyle);
}

void YDKConstructionLogDlg::doCreateLog()
{
    const int row = m_dateTable->currentRow();
    const int column = m_dateTable->currentColumn();
    if (row < 0 || column < 0) {
        tell(QStringLiteral("请选择日期后再新建！"));
        return;
    }
    const int year = m_yearComboBox->currentText().toInt();
    const int month = m_monthComboBox->currentText().section(QStringLiteral("月"), 0, 0).toInt();
    // Turns the cell back into a day number: row 7, column 1 is 1 + 28 + 1 = 30, which is refused
    // in February. The redraw can leave such a cell selected after a change of month.
    if (QDate(year, month, 1).daysInMonth() < column + row * 4 + 1) {
        YDKMessageBox::showInfo(QStringLiteral("请选择有效日期！"), nullptr);
        return;
    }
    const QString date = dateOfCell(row, column);
    if (logExists(date)) {
        YDKMessageBox::showInfo(QStringLiteral("选择日期已存在日志!"), nullptr);
        return;
    }
    if (date.isEmpty())
        return;
    QStringList values;
    QString tableId;
    emit m_tool->doNewExcel(date, m_tool->logTemplateID(), values, tableId, date);
    // The redraw finds the new log and marks its day; the log is then opened the same way as by a
    // double click, including the save of the one open before.
    comboboxChanged(QString());
    m_dateTable->setCurrentCell(row, column);
    dateTabelItemDoubleClicked(row, column);
}

void YDKConstructionLogDlg::doDeleteLog()
{
    const int row = m_dateTable->currentRow();
    const int column = m_dateTable->currentColumn();
    if (row < 0 || column < 0) {
        tell(QStringLiteral("请选择日期后再删除！"));
        return;
    }
    QTreeWidgetItem *item = m_tool->findLogTableItem(dateOfCell(row, column), QString());
    if (!item)
        return;
    // Date, id and path are read before the signal is sent, since the deletion removes the item
    // and the pointer must not be used afterwards.
    const QString date = dateOfCell(row, column);
    const QString tableId = item->data(0, TableIdRole).toString();
    const QString path = editFilePath(tableId);
    // The workspace asks, deletes the table and removes its item; the signal carries no answer,
    // so a declined deletion shows as the same log still being found afterwards.
    emit m_tool->deleteExcelOfItem(item);
    // Ids are compared, not just whether the day has a log: another log found under the same date
    // does not mean that this one was kept.
    QTreeWidgetItem *still = m_tool->findLogTableItem(date, QString());
    if (still && still->data(0, TableIdRole).toString() == tableId)
        return;
    m_excelWidget->closeTabByPath(path);
    comboboxChanged(QString());
}

void YDKConstructionLogDlg::doBbackMainWnd()
{
    // The window and its log stay for the user's return; the edits go to disk and the upload
    // queue before the log gives way, so that nothing typed depends on the program ending well.
    if (m_leaving)
        return;
    m_leaving = true;
    writeThenLeave([this](bool written) {
        m_leaving = false;
        // What the worker could not write is saved here, saying "表格保存失败" when that fails too.
        if (written || saveOpenLog(false))
            restartTimedSaves();
        // The main window's method is called by name, so it must be a slot or invokable, and
        // renaming it there would not show up as a compile error here.
        if (QObject *mainWindow = YDKUserSession::current()->getMainWindow())
            QMetaObject::invokeMethod(mainWindow, "hideConstructLogWnd");
    });
}

void YDKConstructionLogDlg::doPrintLog()
{
    const int index = m_excelWidget->getCurrentIndex();
    if (index < 0)
        return;
    QWidget *owner = parentWidget();
    if (m_excelWidget->getCurrentTabInfo().isAttachmentPreview) {
        auto *box = new YDKMessageBox;
        box->setParent(owner, box->windowFlags() | Qt::Tool);
        box->setButtonMode(2);
        box->setText(QStringLiteral("导入文件不能打印！"));
        box->exec();
        return;
    }
    // Saved first because the print dialog is given the path of the log's file, which has to
    // contain the latest edits.
    m_excelWidget->saveTab(index, false);
    YDKDialog dialog(false, owner);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    auto *print = new YDKPrintDlg(
        m_excelWidget->getCurrentFilePath(), m_project->cachePath(), m_excelWidget->getCurrentOcx(), nullptr);
    dialog.setContentWidget(print);
    dialog.setTitle(QStringLiteral("打印设置"));
    connect(print, &YDKPrintDlg::updateDialogHeight, &dialog, &YDKDialog::updateDialogHeight);
    connect(print, &YDKPrintDlg::closeWidget, &dialog, &QWidget::close);
    // The related tables go to the dialog as paths. The loader set below reads such a table
    // through the table area when the dialog asks for it, along with its configuration.
    print->setLinkTableList(m_excelWidget->getRelationTablePaths(index));
    YDKExcelWidget *tabs = m_excelWidget;
    print->setLinkedTableLoader(
        [tabs](const QString &table, QByteArray *config) { return tabs->loadTableAsOpened(table, config); });
    dialog.exec();
}

bool YDKConstructionLogDlg::requireOpenLog()
{
    if (m_excelWidget->tabWidget()->currentIndex() >= 0)
        return true;
    tell(QStringLiteral("当前未打开日志，请打开一个日志进行复制！"));
    return false;
}

// Runs the dialog for choosing the days to copy to. The copying itself happens in doCopyLog(),
// reached through the copyLog signal.
void YDKConstructionLogDlg::showCopyLog()
{
    if (!requireOpenLog())
        return;
    YDKDialog dialog(false, parentWidget());
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    auto *copy = new YDKCopyConstructLogDlg(this);
    dialog.setContentWidget(copy);
    dialog.setTitle(QStringLiteral("快速复制粘贴内容"));
    connect(copy, &YDKCopyConstructLogDlg::closeWidget, &dialog, &QWidget::close);
    dialog.exec();
}

// Copies the open log to each of the given dates.
void YDKConstructionLogDlg::doCopyLog(const QStringList &dates)
{
    if (!requireOpenLog())
        return;
    // The tool is given only the log's file name, not the open control, so edits have to be saved
    // before it starts.
    m_excelWidget->saveTab(m_excelWidget->getCurrentIndex(), false);
    m_tool->copyLogTable(m_excelWidget->getCurrentFileName(), dates);
    // Makes the new copies appear in the calendar if their days belong to the month shown.
    comboboxChanged(QString());
}
