// Tables for the print tests: a workbook written as a table file into an "Edit" folder with its
// "Edit/Cache" folder beside it, and the source control that shows the table in its tab.
#pragma once

#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "CellTextMeasurer.h"
#include "QAxWidget.h"
#include "YDKDialog.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace printfixture {

inline const QByteArray kConfig
    = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n<title x=\"1\" y=\"2\"/>\n</config>\n");

inline CellControl *cellOf(QAxWidget *w)
{
    return w ? static_cast<CellControl *>(w->controlObject()) : nullptr;
}

inline std::unique_ptr<QAxWidget> newControl(const CellWorkbook &book)
{
    auto control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    cellOf(control.get())->setWorkbook(book);
    return control;
}

// The document a table file holds, loaded into a fresh control; an empty workbook when the file
// does not decode.
inline CellWorkbook fileWorkbook(const QString &path, QByteArray *config = nullptr)
{
    QByteArray document, part2;
    if (!readTableFile(path, document, part2))
        return CellWorkbook();
    if (config)
        *config = part2;
    QAxWidget control(QString::fromLatin1(CellControl::ClassId));
    control.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
    return cellOf(&control)->workbook();
}

inline QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    readFileBytes(path, bytes);
    return bytes;
}

class Table
{
public:
    // The table file holds book; the source control shows it too unless shown is given.
    explicit Table(const CellWorkbook &book, const CellWorkbook *shown = nullptr)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Edit/Cache"));
        m_path = m_dir.path() + QStringLiteral("/Edit/t1.ydk");
        CellDocumentBuilder builder;
        builder.workbook() = book;
        m_written = writeTableFile(builder.bytes(), kConfig, m_path);
        m_source = newControl(shown ? *shown : book);
    }

    bool written() const { return m_written; }
    QString path() const { return m_path; }
    QString cacheFolder() const { return m_dir.path() + QStringLiteral("/Edit/Cache/"); }
    QString cachePath() const { return cacheFolder() + QStringLiteral("t1.ydk"); }
    QAxWidget *source() const { return m_source.get(); }
    CellControl *sourceCell() const { return cellOf(m_source.get()); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_written = false;
    std::unique_ptr<QAxWidget> m_source;
};

// Ten pixels per character; a line is the point size (rounded down) + 2 pixels high.
class FakeMeasurer : public CellTextMeasurer
{
public:
    int advance(const QString &, double, bool, bool, const QString &text) override { return 10 * text.size(); }
    int lineHeight(const QString &, double points, bool, bool) override { return int(points) + 2; }
};

// A sheet of rows x cols with the given column width and row height in tenths; cell (1, r)
// holds "<mark> r".
inline void addSheet(CellWorkbook &book, int index, int rows, int cols, int colTenths, int rowTenths,
    const QString &mark, const QString &label = QString())
{
    while (book.sheets.size() <= index)
        book.sheets.append(CellSheet());
    CellSheet &s = book.sheets[index];
    s.resize(rows, cols);
    s.label = label.isEmpty() ? QStringLiteral("Sheet%1").arg(index + 1) : label;
    for (int c = 1; c <= cols; ++c)
        s.colWidths[c] = colTenths;
    for (int r = 1; r <= rows; ++r) {
        s.rowHeights[r] = rowTenths;
        s.cell(1, r).text = mark + QLatin1Char(' ') + QString::number(r);
    }
}

// The margins of markedBook (left, top, right, bottom).
inline const int kMarkedMargins[4] = {250, 100, 150, 75};

// Sheets of 6 rows and 4 columns of 10 tenths (shown 4 pixels wide: a width ratio of 0.4), the
// margins above, and cell (1, r) of sheet s holding "MARK-<first + s> r", so a printed PDF tells
// which sheet it shows.
inline CellWorkbook markedBook(int sheets, int orient = 0, const QStringList &labels = {}, char first = 'A')
{
    CellWorkbook book;
    for (int s = 0; s < sheets; ++s)
        addSheet(book, s, 6, 4, 10, 53, QStringLiteral("MARK-%1").arg(QChar(first + s)), labels.value(s));
    std::copy(kMarkedMargins, kMarkedMargins + 4, book.print.margins);
    book.print.orient = orient;
    return book;
}

// The marks of markedBook sheets the PDF files in the folder show, in the order printed (their
// names count up); a file without a mark gives "".
inline QStringList printedMarks(const QString &folder)
{
    QStringList marks;
    const QStringList files = QDir(folder).entryList({QStringLiteral("print-*.pdf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {folder + QLatin1Char('/') + file, QStringLiteral("-")});
        p.waitForFinished(10000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QString found;
        for (char m = 'A'; m <= 'Z'; ++m) {
            if (text.contains(QStringLiteral("MARK-") + QLatin1Char(m)))
                found += QLatin1Char(m);
        }
        marks.append(found);
    }
    return marks;
}

// Presses "确定" on every success box of the print engine that opens while it lives; seen runs
// first, while the box is up.
class SuccessBoxCloser : public QObject
{
public:
    explicit SuccessBoxCloser(std::function<void()> seen = {})
        : m_seen(std::move(seen))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<YDKDialog *>(w);
                if (!box || !box->isVisible() || !isSuccessBox(box))
                    continue;
                ++m_closed;
                if (m_seen)
                    m_seen();
                for (QPushButton *b : box->findChildren<QPushButton *>()) {
                    if (b->text() == QStringLiteral("确定"))
                        b->click();
                }
                return;
            }
        });
        m_timer.start(20);
    }
    int closed() const { return m_closed; }

private:
    static bool isSuccessBox(QWidget *box)
    {
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("表格已成功发送至打印机"))
                return true;
        }
        return false;
    }

    QTimer m_timer;
    int m_closed = 0;
    std::function<void()> m_seen;
};

} // namespace printfixture
