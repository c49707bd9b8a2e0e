// One tab change's worth of updates on a full bar: six pages, about 80 actions; 60 enable or
// disable, 10 check, 2 text changes and 4 show or hide. The figure must stay under 5 ms.
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

using namespace ribbon;

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is built, because its constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(new RibbonStyle);
    RibbonMainWindow window;
    RibbonBar *bar = window.ribbonBar();
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkCyan);
    const QIcon icon(pixmap);
    QVector<QAction *> actions;
    for (int p = 0; p < 6; ++p) {
        RibbonPage *page = bar->addPage(QStringLiteral("页面%1").arg(p));
        for (int g = 0; g < 3; ++g) {
            RibbonGroup *group = page->addGroup(QStringLiteral("组%1").arg(g));
            group->setControlsGrouping(g == 2);
            // Six pages of three groups of five would give 90, so the cap bites on the last page:
            // pages 0 to 4 take 75 actions, its first group takes 5, and its other two groups stay
            // empty.
            for (int a = 0; a < 5 && actions.size() < 80; ++a) {
                const auto style = a < 2 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
                actions << group->addAction(icon, QStringLiteral("操作%1").arg(actions.size()), style);
                if (a == 2)
                    group->addSeparator();
            }
        }
    }
    // Picks actions 0, 7, up to 63, the same ones the timed loop checks.
    for (int i = 0; i < 10; ++i)
        actions.at(i * 7)->setCheckable(true);
    window.resize(1200, 600);
    window.show();
    QCoreApplication::processEvents();

    QVector<qint64> runs;
    for (int run = 0; run < 50; ++run) {
        // Alternating values make each run undo the one before, so the setters have real changes
        // to pass on.
        const bool flip = run % 2;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 60; ++i)
            actions.at(i)->setEnabled(flip);
        for (int i = 0; i < 10; ++i)
            actions.at(i * 7)->setChecked(flip);
        actions.at(3)->setText(flip ? QStringLiteral("汇总") : QStringLiteral("汇总(12)"));
        actions.at(40)->setText(flip ? QStringLiteral("锁定") : QStringLiteral("解锁"));
        // Touches 60, 64, 68 and 72, outside the 60 actions enabled or disabled above.
        for (int i = 0; i < 4; ++i)
            actions.at(60 + i * 4)->setVisible(flip);
        bar->setCurrentPageIndex(run % 6);
        // Inside the timed span, so that posted layout and paint work counts too.
        QCoreApplication::processEvents();
        runs << timer.nsecsElapsed();
    }
    std::sort(runs.begin(), runs.end());
    // Of 50 sorted runs this takes index 25. Only the median decides the exit code; one slow run
    // shows in the printed worst figure.
    const double median = runs.at(runs.size() / 2) / 1e6;
    const double worst = runs.last() / 1e6;
    std::printf("one tab change's updates: median %.3f ms, worst %.3f ms (limit 5 ms)\n", median, worst);
    return median < 5.0 ? 0 : 1;
}
