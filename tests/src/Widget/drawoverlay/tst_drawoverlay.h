// The line tool's test: its fixture, shared by the checks through the control and those drawn by
// hand on the X server (tst_drawoverlaybyhand.cpp).
#pragma once

#include "CellControl.h"
#include "QAxWidget.h"
#include "WindowManagerPlace.h"
#include "YDKExcelWidget.h"
#include "YDKProject.h"

#include <QImage>
#include <QLine>
#include <QObject>
#include <QRect>
#include <QTemporaryDir>
#include <memory>

namespace drawoverlay {
inline CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}
} // namespace drawoverlay

class tst_DrawOverlay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void overlayPlacement();
    void linesIntoNewPicture();
    void linesOverExistingPicture();
    void linesPastNamesOfAnotherAccount_data();
    void linesPastNamesOfAnotherAccount();
    void refreshRemovesPicture();
    void saveWithoutDrawingDoesNothing();
    void fullTemporaryFolderKeepsLines_data();
    void fullTemporaryFolderKeepsLines();
    void overlayEnds_data();
    void overlayEnds();
    void strikeShowsEveryRow_data();
    void strikeShowsEveryRow();
    void oldLineShowsEveryRow_data() { strikeShowsEveryRow_data(); }
    void oldLineShowsEveryRow();
    void strikeKeepsFillAndText();
    void strikeOverMark();
    void strikeOverSharedMark();
    void strikeAfterWipeKept();
    void strikeRefusedIsTold();
    void lineDrawnByHand_data();
    void lineDrawnByHand();
    void dragBegunBesideTheCell_data();
    void dragBegunBesideTheCell();
    void escapeLeavesTheLineTool();
    void cellShowsThroughTheView();
    void veilFollowsAResizedWindow();

private:
    // Opens the inspection-lot form in a second tab, current, with the cell (column, row) current.
    void openLot(int column, int row);
    // The painted box of the current cell on the control: inside its grid pixels.
    QRect paintedBox() const;
    void draw(const QLine &line);
    // The picture of a cell on sheet 0, null without one.
    QImage cellPicture(int column = 3, int row = 4) const;
    // The rectangle the control answers for a cell on sheet 0, in its own coordinates.
    QRect cellRect(int column = 3, int row = 4) const;
    // The first page of the table printed to a PDF in folder, as pdftoppm shows it; left null
    // when the test failed or skipped on the way.
    void printFirstPage(const QTemporaryDir &folder, QImage &page);
    // The table's window on the X server at geometry, where openbox placed it, active, with the
    // screen showing the sheet as the control draws it.
    void showOnScreen(const QRect &geometry);

    QTemporaryDir m_dir;
    WindowManager m_windowManager;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
    QAxWidget *m_ocx = nullptr;
};
