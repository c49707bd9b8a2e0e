// The construction-log window of the open project: one table per day, made from the project's
// construction-log template through the project window's tools group. A month calendar marks
// the days that have a log; the table area shows one day's log at a time. The main window shows
// it as a sub-window of its own. The open log is saved (and so queued for upload) whenever the
// user leaves it, and every minute while it holds unsaved edits, as a table is when its tab
// closes: a program that is killed loses at most that minute.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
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
    bool m_saving = false;
};
