// A spreadsheet control holding a small workbook and a document controller over it, as the tab
// container builds them, for the controller's tests; a catcher of shown messages; and a reader
// of one cell of a saved table file.
#pragma once

#include "CellControl.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKMessageBox.h"
#include "YDKTableFile.h"

#include <QStringList>
#include <memory>

namespace clltest {

inline CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}

// rows × cols cells on each of the sheets.
inline CellWorkbook workbook(int rows, int cols, int sheets)
{
    CellWorkbook book;
    book.sheets[0].resize(rows, cols);
    for (int s = 1; s < sheets; ++s) {
        CellSheet more;
        more.resize(rows, cols);
        book.sheets.append(more);
    }
    return book;
}

struct Table
{
    std::unique_ptr<QAxWidget> control;
    std::unique_ptr<YDKCllWidget> controller;

    CellControl *cell() const { return cellOf(control.get()); }
    const Cell &at(int c, int r, int s = 0) const { return cell()->workbook().sheets[s].cell(c, r); }
    int sheets() const { return control->dynamicCall("GetTotalSheets()").toInt(); }
    QString text(int c, int r, int s = 0) const
    {
        return control->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
    }
    void setText(int c, int r, int s, const QString &t) const
    {
        control->dynamicCall("SetCellString(int, int, int, QString)", c, r, s, t);
    }
    int width(int c, int s = 0) const { return control->dynamicCall("GetColWidth(int, int, int)", 1, c, s).toInt(); }
    YDKCllConfig &cfg() const { return *controller->getCllConfig(); }
};

// Loads the workbook and the configuration and runs the controller's load (init).
inline Table openTable(
    const CellWorkbook &book, const QByteArray &configBytes, const QString &name = QStringLiteral("表"))
{
    Table t;
    t.control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    t.cell()->setWorkbook(book);
    t.controller = std::make_unique<YDKCllWidget>(nullptr, QStringLiteral("t1"), t.control.get(), configBytes, name);
    t.controller->init();
    return t;
}

// What the message box would have shown while it lives.
struct ShownMessages
{
    QStringList texts;
    ShownMessages()
    {
        YDKMessageBox::setScriptHandler([this](YDKMessageBox &box) {
            texts << box.text();
            return 1;
        });
    }
    ~ShownMessages() { YDKMessageBox::setScriptHandler(nullptr); }
    ShownMessages(const ShownMessages &) = delete;
    ShownMessages &operator=(const ShownMessages &) = delete;
};

// The text of one cell of the table file at path; "<unreadable>" when it is no table file.
inline QString savedCellText(const QString &path, int column, int row, int sheet = 0)
{
    QByteArray document, config;
    if (!readTableFile(path, document, config))
        return QStringLiteral("<unreadable>");
    QAxWidget ocx;
    ocx.setControl(QString::fromLatin1(CellControl::ClassId));
    ocx.dynamicCall("ReadFromBuffer(QVariant)", QVariant(document));
    return ocx.dynamicCall("GetCellString(int,int,int)", column, row, sheet).toString();
}

} // namespace clltest
