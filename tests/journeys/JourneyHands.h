// What a journey's hands and eyes do in the program's windows: answer the windows that open,
// type as an input method does, click ribbon commands, open and close tables, type into cells;
// and read back what a person would check: sheet texts, table files, printed PDFs.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QAxWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class YDKConstructionLogDlg;
class YDKMainWindow;
class YDKProject;

namespace journey {

// Answers the modal window that opens next (polled, as it opens inside a nested loop) with the
// button of that text, and keeps its title.
class ModalAnswer
{
public:
    // `fill` runs on the window first, as a person fills it in before the click.
    explicit ModalAnswer(const QString &buttonText, std::function<void(QWidget *)> fill = nullptr)
        : m_buttonText(buttonText)
        , m_fill(std::move(fill))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    bool seen() const { return m_seen; }
    QString title() const { return m_title; }

private:
    void poll();

    QString m_buttonText;
    std::function<void(QWidget *)> m_fill;
    QString m_title;
    bool m_seen = false;
    QTimer m_timer;
};

// Confirms every further window that a step opens on its own (what a person would accept),
// except the one a ModalAnswer waits for; keeps what it confirmed.
class FollowUpAnswers
{
public:
    explicit FollowUpAnswers(const QString &except)
        : m_except(except)
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    QStringList answered;

private:
    void poll();

    QString m_except;
    QTimer m_timer;
};

// Types text as a person with an input method does: the method commits the finished text.
void typeText(QWidget *widget, const QString &text);

// Clicks the button of the window's action with this text, as a person clicks it on the ribbon;
// false when there is no such action or it is disabled.
bool clickAction(QWidget *window, const QString &text);

// Every non-empty text of the control's first sheet.
QStringList sheetTexts(QAxWidget *control);

QAxWidget *visibleControl(QWidget *parent);

QTreeWidgetItem *tableItemOf(QTreeWidget *tree, const QString &templateId);

// Opens the construction log with the ribbon's "施工日志" as a person does and waits until its
// sheet shows; the log's window, or null.
YDKConstructionLogDlg *openConstructionLog(YDKMainWindow *window);

// Opens the table made from the template as a person does, with two quick clicks on its tree
// item; the control of its tab, or null.
QAxWidget *openTable(YDKMainWindow *window, const QString &templateId);

// The first empty cell of the shown sheet a person may type into, as (column, row); (-1, -1)
// when there is none. Skips the cells before `after` (in rows, then columns).
QPoint emptyPlainCell(QAxWidget *control, QPoint after = QPoint(-1, 0));

// Clicks an empty cell a person may type into (after `after`, in rows then columns), types the
// text as an input method commits it and ends with Enter; the cell, or (-1, -1) when no cell took
// the text. A click that lands on another cell (one merged over it) moves on to the next.
QPoint typeIntoEmptyCell(QAxWidget *control, const QString &text, QPoint after = QPoint(-1, 0));

// Closes the current table with its tab's close button.
bool closeCurrentTab(YDKMainWindow *window);

// The texts of every sheet of the table's file, read as the program reads a closed table.
QStringList fileTexts(YDKProject *project, const QString &tableId);

QStringList pdfFiles(const QString &folder);

// The text of a PDF in the order it was drawn (a cell's lines together), without white space:
// a cell's text wraps anywhere.
QString pdfText(const QString &path);

} // namespace journey
