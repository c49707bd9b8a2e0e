// A demo template opened as the program opens a new table from it, in a container shown on its
// own, for the print tests that enter values with real keys; and the readings users paste there.
#pragma once

#include "CellView.h"
#include "ContainerFixture.h"
#include "TemplateCopy.h"
#include "YDKConstants.h"
#include "YDKExcelWidgetOwner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace showntemplate {

// The page the container sits on: a table is named by its id.
class Page : public QWidget, public YDKExcelWidgetOwner
{
public:
    QString templateNameOfTable(const QString &tableId) const override { return tableId; }
    QString nodeNameById(const QString &id) const override { return QStringLiteral("表") + id; }
    void recordButtonEnable(const QVariantList &) override { }
};

// Closes the container's table, if any, and opens a copy of templ from the folder templates into
// the project's Edit folder as table "表<templ>", shown at 1400 x 900; path is the copy.
inline void open(YDKProject *project, const QString &templates, const QString &templ, std::unique_ptr<Page> &page,
    std::unique_ptr<YDKExcelWidget> &container, QString &path)
{
    if (container)
        closeQuietly(container);
    page = std::make_unique<Page>();
    container = std::make_unique<YDKExcelWidget>(project, page.get());
    path = writeTemplateCopy(
        templates + QLatin1Char('/') + templ + kTableFileExtension, project->editPath() + templ + kTableFileExtension);
    QVERIFY(!path.isEmpty());
    QCOMPARE(container->openTable(path, QStringLiteral("表") + templ), 1);
    container->setParent(nullptr);
    container->resize(1400, 900);
    container->show();
    QVERIFY(QTest::qWaitForWindowExposed(container.get(), 10000));
}

// Pastes text at the cell of the container's current table as a user does (a click, the
// clipboard, Ctrl+V), and waits until its first value stands in the cell.
inline void paste(YDKExcelWidget *container, const QString &text, int column, int row)
{
    auto *view = static_cast<CellView *>(cellOf(container->getCurrentOcx())->view());
    QVERIFY(view);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(column, row).center());
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    const QString first = text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\t'), 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        cellOf(container->getCurrentOcx())->workbook().sheets[0].cell(column, row).text, first, 10000);
}

// Readings of up to three decimals for the 14 x 12 measured cells of the original record, a line
// of them per row, as a user copies them from another program.
inline QString readingsBlock()
{
    QStringList lines;
    quint32 seed = 145;
    for (int r = 0; r < 14; ++r) {
        QStringList line;
        for (int c = 0; c < 12; ++c) {
            seed = seed * 1103515245u + 12345u;
            const int decimals = 1 + int((seed >> 16) % 3);
            line << QString::number(10 + ((seed >> 4) % 20000) / 1000.0, 'f', decimals);
        }
        lines << line.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace showntemplate
