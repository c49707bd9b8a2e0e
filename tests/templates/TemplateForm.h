// Authoring helpers for the template library: a form sheet on the control's document builder
// (fixed column widths and row heights, styled texts, merged headings, ruled grids) and the
// filling-configuration XML that goes with it.
#pragma once

#include "CellDocumentBuilder.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace templateform {

enum class Style { Title, Heading, Label, Body, Centre, Small };

class FormSheet
{
public:
    // Sheet `sheet` of the builder with one column per width (pixels) and `rows` rows of
    // `rowPx` pixels each.
    FormSheet(CellDocumentBuilder &builder, int sheet, const QVector<int> &colPx, int rows, const QString &label,
        int rowPx = 26);

    FormSheet &height(int row, int px);
    FormSheet &put(int col, int row, const QString &text, Style style = Style::Label);
    // Merges the block and writes the text into its top-left cell.
    FormSheet &span(int c1, int r1, int c2, int r2, const QString &text = QString(), Style style = Style::Label);
    FormSheet &check(int col, int row, int value = 0);
    // Thin lines round every cell of the block, a thick outline round the block.
    FormSheet &grid(int c1, int r1, int c2, int r2);
    FormSheet &style(int col, int row, Style style);

    CellSheet &sheet();
    int index() const { return m_sheet; }

private:
    CellDocumentBuilder &m_builder;
    int m_sheet;
};

// The filling-configuration document, written element by element. Every coordinate goes
// out as "y" (column), "x" (row) and, when not negative, "sheet".
class ConfigXml
{
public:
    ConfigXml &open(const QString &name, const QString &attributes = QString());
    ConfigXml &close(const QString &name);
    ConfigXml &cell(const QString &name, int col, int row, int sheet = -1, const QString &attributes = QString());
    ConfigXml &element(const QString &name, const QString &attributes);
    QByteArray bytes() const;

private:
    QString m_body;
};

// attr("value", "3") -> ` value="3"`, escaped.
QString attr(const char *name, const QString &value);
QString attr(const char *name, int value);

} // namespace templateform
