// The tab bar's style for one tab, many tabs and the template tab, and the shortening of long
// captions to the tab width.
#include "YDKExcelWidget.h"

#include "YDKTabWidget.h"

#include <QTabBar>

#include <algorithm>

namespace {

const QString kPane
    = QStringLiteral("QTabWidget::pane{margin-left:-8px; border-top: 1px solid #d7d7d7;padding-left:0px;"
                     "margin-top: -1px;background-image:url(://res/Images/printTab.png)}");
const QString kTemplateFont = QStringLiteral("font: 75 11pt '微软雅黑';");
// A single ordinary tab may take this many UTF-8 bytes of caption.
constexpr int kSingleTabBytes = 35;
// The width of a tab when many are open.
constexpr int kNarrowestTab = 118;

// Keeps `keep` characters at each end, "..." between; captions count in UTF-8 bytes.
void shortenCaption(QTabBar *bar, int index, int maxBytes, int keep)
{
    const QString caption = bar->tabText(index);
    if (caption.toUtf8().size() <= maxBytes)
        return;
    bar->setTabText(index, caption.left(keep) + QStringLiteral("...") + caption.right(keep));
}

} // namespace

void YDKExcelWidget::updateTabStyle()
{
    const int n = m_tabInfos.size();
    if (n == 0)
        return;
    if (n >= 2) {
        updateMultiTabStyle();
        return;
    }
    if (m_tabInfos.at(0).isTemplate) {
        m_tabWidget->setStyleSheet(kPane + QStringLiteral("QTabBar::tab{height:21px;") + kTemplateFont
            + QStringLiteral("margin-left: 1px; width:50px;padding:2px; padding-left:16px; color: #f39e5e; "
                             "font-size: 17px; font-weight: bold; border: 1px solid #f29855; border-bottom: 0px;}"));
        return;
    }
    m_tabWidget->setStyleSheet(kPane
        + QStringLiteral("                    QTabBar::tab{height:21px; margin-left:1px; width:210px; color:#4B74A2;"
                         "border: 1px solid #4E91DA; border-bottom: 0px;padding:2px; }"));
    shortenCaption(m_tabWidget->tabBar(), 0, kSingleTabBytes, 9);
}

void YDKExcelWidget::updateMultiTabStyle()
{
    const int n = m_tabInfos.size();
    const int width = geometry().right() - geometry().left();
    const bool firstIsTemplate = n > 0 && m_tabInfos.at(0).isTemplate;
    int tabWidth;
    if (n <= 5)
        tabWidth = 210;
    else if (n > 12)
        tabWidth = kNarrowestTab;
    else if (firstIsTemplate)
        tabWidth = int(double(width - 4 * n - 119) / double(n - 1));
    else
        tabWidth = int(double(width - 4 * n - 49) / double(n));
    // No narrower than with many tabs: those the container cannot show are reached by the bar's
    // scroll buttons, each caption still telling its table (a narrow container, or one not laid
    // out yet, would leave "五...0").
    tabWidth = std::max(tabWidth, kNarrowestTab);

    QString style = kPane + QStringLiteral("QTabBar::tab{height:21px;width:") + QString::number(tabWidth)
        + QStringLiteral(";color:#8d8d8d;border: 1px solid #d5d6da; border-right: 0px; border-bottom: 0px;padding:2px;}"
                         "QTabBar::tab:selected {color:#4C75A0;padding:2px;border-bottom:0px;"
                         "border-left:1px solid #4E91DA;border-right:1px solid #4E91DA;border-top:1px solid #4E91DA;}"
                         "QTabBar::tab:selected {margin-left: -1px;margin-right: -1px;}"
                         "QTabBar::tab:hover{color:#4d74a2; background: #e8eef6; border: 1px solid #d5e3f6;}"
                         "QTabBar::tab:selected:hover {border: 1px solid #4E91DA;}");
    if (firstIsTemplate) {
        style += QStringLiteral("QTabBar::tab:first{") + kTemplateFont
            + QStringLiteral("margin-left: 1px; width:50px; padding-left:16px; color: #e2cfab; font-size: 17px; "
                             "font-weight: bold; border: 1px solid #e0cca5; border-bottom: 0px;}"
                             "QTabBar::tab:first:selected {margin-left: 1px; color:#f39e5e; border: 1px solid "
                             "#f29855; border-bottom: 0px solid #f29855;}"
                             "QTabBar::tab:first:hover{color:#f39e5e; border: 1px solid #f29855;}");
    } else {
        style += QStringLiteral("QTabBar::tab:first{margin-left: 1px; }"
                                "QTabBar::tab:first:selected {margin-left: 1px;}"
                                "QTabBar::tab:first:hover{border: 1px solid #4E91DA;}");
    }
    style += QStringLiteral("QTabBar::tab:last:selected {margin-right: 0px;border-right:1px solid #4E91DA;}"
                            "QTabBar::tab:last {margin-left: 0px;border-right: 2px solid #d5d6da;}"
                            "QTabBar::tab:!selected {border-bottom: 1px solid #d5d6da;}");
    m_tabWidget->setStyleSheet(style);

    const int maxBytes = tabWidth / 6;
    const int keep = (maxBytes - 3) / 4 + 1;
    QTabBar *bar = m_tabWidget->tabBar();
    for (int i = firstIsTemplate ? 1 : 0; i < bar->count(); ++i)
        shortenCaption(bar, i, maxBytes, keep);
}
