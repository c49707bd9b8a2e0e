// The construction-log window of the open project: one table per day, made from the project's
// construction-log template through the project window's tools group. A month calendar marks
// the days that have a log; the table area shows one day's log at a time. The main window shows
// it as a sub-window of its own. The open log is saved (and so queued for upload) whenever the
// user leaves it, as a table is when its tab closes, a few seconds after each edit or key and
// every minute while it holds unsaved edits: a program that is killed loses at most the last
// seconds. A text typed into a cell whose editor is still open (no Return yet) is in these saves
// as the cell's value; the editor stays open and the typing goes on undisturbed.
// These saves write on a worker thread; the interface thread only takes the document from the
// control (a save the worker cannot do is done there, as before). Leaving the log (返回,
// another day, closing the window) finishes once the worker has written it, with the interface
// responsive meanwhile, so a log the user sees give way is on disk. The window's end waits for
// the worker.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QThreadPool;
class QTimer;
class QVBoxLayout;
class YDKExcelWidget;
class YDKProjWidgetTool;
class YDKProject;

class YDKConstructionLogDlg : public QWidget
{
    Q_OBJECT
public:
    // Neither the project nor the tools group is owned; both outlive the window. Asks the tools
    // group for today's log when there is none yet, then opens it.
    YDKConstructionLogDlg(YDKProject *project, YDKProjWidgetTool *tool, QWidget *parent = nullptr);
    ~YDKConstructionLogDlg() override;

    YDKProject *project() const { return m_project; }
    YDKProjWidgetTool *tool() const { return m_tool; }
    YDKExcelWidget *excelWidget() const { return m_excelWidget; }

    // True when the tools group finds a log for the date text ("2018-3-7").
    bool logExists(const QString &date) const;
    // The date text of the day table's cell; empty for a cell without a day.
    QString dateOfCell(int row, int column) const;
    // Day d of a month sits in row (d - 1) / 4, column (d - 1) % 4.
    static QString cellKey(int row, int column);
    static QString dateText(int year, int month, int day);

    // How often the open log is saved while it holds unsaved edits.
    static constexpr int SaveIntervalMs = 60000;
    // The timer of that save (object name "logSaveTimer").
    QTimer *saveTimer() const { return m_saveTimer; }
    // How long after the last edit of the open log, or the last key typed into it, it is saved.
    static constexpr int IdleSaveMs = 2000;
    // The single-shot timer of that save, started again by every edit (object name
    // "logIdleSaveTimer").
    QTimer *idleSaveTimer() const { return m_idleSaveTimer; }
    // Waits until the saves handed to the worker are on disk, then takes their answers (and
    // finishes what waited for them: leaving the log, opening another day).
    void waitForBackgroundSaves();

signals:
    void closeWidget();
    void copyLog(const QStringList &dates);

public slots:
    void comboboxChanged(const QString &text);
    void closeAllWidget();
    void dateTabelItemDoubleClicked(int row, int column);
    void doCreateLog();
    void doDeleteLog();
    void doBbackMainWnd();
    void doPrintLog();
    void showCopyLog();
    void doCopyLog(const QStringList &dates);

private:
    void buildUi();
    QWidget *dayCellWidget(int day, bool hasLog, bool isCopy);
    QString editFilePath(const QString &tableId) const;
    // Shows the text in a box with 取消 (button mode 1) parented to this window.
    void tell(const QString &text);
    bool requireOpenLog();
    // Saves the open log (writing its upload-queue copy too); with onlyModified, only when it
    // holds unsaved edits. A failed save says "表格保存失败"; false then.
    bool saveOpenLog(bool onlyModified);
    void saveOnTimer();
    // Takes the open log's document (with onlyModified, only when it holds unsaved edits) and
    // hands the writing to the worker. A document the control cannot give says "表格保存失败"; false then.
    bool saveInBackground(bool onlyModified);
    // The worker's answer for the table file at path.
    void backgroundSaveDone(const QString &path, bool saved);
    enum class Handed { Nothing, Writing, Failed };
    // Takes the open log's document and hands its writing to the worker. Nothing: nothing to
    // write. Failed: the control gave no document. With written, the worker's answer goes there
    // (the log marked modified again when it failed); without it, a failure is a timed one.
    Handed handToWorker(bool onlyModified, std::function<void(bool saved)> written = {});
    // Writes the open log on the worker and then calls leave: true when its files hold what it
    // showed at the call and nothing changed since, false when the caller must save it on this
    // thread (the control gave no document, the write failed, or it was edited meanwhile).
    void writeThenLeave(std::function<void(bool written)> leave);
    // Closes the open log (its document written already when written) and opens the date's
    // (an empty date: a cell without a day).
    void switchToDay(const QString &date, bool written);
    // A timed save failed: said once, and the timed saves stop until the user leaves the log or
    // opens a day.
    void timedSaveFailed();
    void restartTimedSaves();
    // Restarts the idle save at each edit of the open log's control.
    void watchOpenLog();

    YDKProjWidgetTool *m_tool;
    YDKProject *m_project;
    YDKExcelWidget *m_excelWidget = nullptr;
    QMap<QString, QString> m_dayMap;

    QLabel *m_monthLabel = nullptr;
    QLabel *m_noLogDaysLabel = nullptr;
    QLabel *m_hasLogDaysLabel = nullptr;
    QComboBox *m_yearComboBox = nullptr;
    QComboBox *m_monthComboBox = nullptr;
    QTableWidget *m_dateTable = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_backButton = nullptr;
    QVBoxLayout *m_logCellVBox = nullptr;
    QTimer *m_saveTimer = nullptr;
    QTimer *m_idleSaveTimer = nullptr;
    bool m_saving = false;
    bool m_timedSavesOn = false;
    // 返回 or closing waits for its write: further clicks wait with it.
    bool m_leaving = false;
    // A day asked for while the open log's write runs; the last one asked wins.
    bool m_switching = false;
    QString m_nextDate;
    // One writer, so the log's files are written in the order their documents were taken.
    std::unique_ptr<QThreadPool> m_writer;
    QMetaObject::Connection m_editWatch;
    // The open editor's text changed since the open log's document was last taken.
    bool m_typedSinceTaken = false;
};
