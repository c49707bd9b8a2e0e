// The print preview of the contact list: a white page with the title and the table on screen,
// a printer chooser, and printing on A4 pages with a painter (title on page 1, the header on
// every page, rows in alternating fills, page numbers at the bottom).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QLabel;
class QPainter;
class QPrinter;
class QStandardItemModel;
class QTableView;

class YDKContactsPreviewDlg : public QMainWindow
{
    Q_OBJECT
public:
    using Page = QList<QStringList>;

    // Copies the editor's rows without the column "是否默认"; later edits do not reach the copy.
    explicit YDKContactsPreviewDlg(QStandardItemModel *list, QWidget *parent = nullptr);
    ~YDKContactsPreviewDlg() override;

    // "通 讯 录", shared by the screen and the print.
    static const QString &titleText();

    QStandardItemModel *list() const { return m_list; }
    QTableView *tableView() const { return m_view; }
    // The chosen printer; empty for the system's default.
    QString printerName() const { return m_printerName; }

    // Splits the list into pages measured with the fonts and flags the page is drawn with, so
    // that no row runs past the printable area's bottom. An empty list gives one empty page.
    QList<Page> paginate(QPainter &painter) const;
    void printPages(QPainter &painter, const QList<Page> &pages);
    void printPage(QPainter &painter, const Page &rows, int pageIndex);
    // Draws one body row at (x, y); returns its height without the 12-pixel padding.
    int drawContactRow(QPainter &painter, const QStringList &cells, int x, int y, int rowIndex) const;
    int measureRowHeight(QPainter &painter, const QStringList &cells) const;
    // The body font, made smaller for a row whose texts would not fit on one page at its size.
    QFont rowFont(QPainter &painter, const QStringList &cells) const;

    // The printable area used by the page functions; set by doPrint, settable for drawing
    // elsewhere.
    void setPrintableSize(const QSizeF &size) { m_printable = size; }

public slots:
    void choosePrinter();
    void setPrinterName(const QString &name);
    void doPrint();

private:
    void setupUI();
    double columnWidth() const;
    int titleHeight(QPainter &painter) const;
    int headerHeight(QPainter &painter) const;
    int pageNumberHeight(QPainter &painter) const;
    // Where the body must end: above the page number.
    int bodyBottom(QPainter &painter) const;
    // The tallest a body row may be: what a page without the title holds below the header.
    int maxRowHeight(QPainter &painter) const;

    std::unique_ptr<QPrinter> m_printer;
    QStandardItemModel *m_list;
    QString m_printerName;
    double m_leftMargin = 0;
    double m_topMargin = 0;
    double m_rightMargin = 0;
    double m_bottomMargin = 0;
    QSizeF m_printable;
    QTableView *m_view = nullptr;
    QWidget *m_page = nullptr;
    QLabel *m_title = nullptr;
};
