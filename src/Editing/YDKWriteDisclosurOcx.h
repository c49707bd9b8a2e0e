// Writes a disclosure content into a table's spreadsheet control from its start cell: the lines
// spread over as many pages (copies of sheet 0) as the start row holds, each page's text in
// one cell, a picture row wherever a line asks for a picture. Configure with setStartCell and
// setImagePaths, then call writeText once.
#pragma once

#include <QMultiMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QAxWidget;

class YDKWriteDisclosurOcx : public QObject
{
    Q_OBJECT
public:
    // The control is not owned. tableName is the name the table's configuration was built
    // with: every inserted row is published for that configuration alone.
    YDKWriteDisclosurOcx(QAxWidget *control, const QString &tableName, QObject *parent = nullptr);

    // (column, row) of the content's first cell.
    void setStartCell(const QPair<int, int> &cell);
    void setImagePaths(const QStringList &paths);
    // Lines are separated by "\r\n"; the piece after the last separator is never written. A
    // line containing "picture" becomes the next picture; surplus ones get an empty picture.
    void writeText(const QString &text);

    int linesPerPage() const { return m_linesPerPage; }
    int sheet() const { return m_sheet; }
    // Every (sheet, row) that received content text.
    const QMultiMap<int, int> &writtenRows() const { return m_writtenRows; }

    static constexpr int LineUnit = 16;

private:
    void addPagesForLines(const QStringList &lines);
    void writeLines(QStringList lines);
    void writeCell(int row, const QString &text);
    // The row below the current one, published as inserted and merged like the start row.
    void insertRow(int row);
    void mergeLineCells();
    void copyLineFormat(int row, int sheet);

    QAxWidget *m_control;
    QString m_tableName;
    int m_linesPerPage = 1;
    int m_startColumn = -1;
    int m_startRow = -1;
    int m_sheet = 0;
    QMultiMap<int, int> m_writtenRows;
    QStringList m_imagePaths;
};
