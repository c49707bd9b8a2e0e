// The ribbon bar above a main window's central widget: a tab row (system button, quick-access
// bar, page tabs, title-bar actions) over the current page's groups. Minimised, only the tab row
// stays.
#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>

class QMenu;
class QToolButton;

namespace ribbon {

class RibbonBackstageView;
class RibbonButton;
class RibbonPage;
class RibbonQuickAccessBar;
class RibbonSystemButton;

class RibbonBar : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonBar(QWidget *parent = nullptr);
    ~RibbonBar() override;

    // The title is shown exactly as given, blanks included.
    RibbonPage *addPage(const QString &title);
    int pageCount() const { return m_pages.size(); }
    // Null outside 0..pageCount()-1.
    RibbonPage *page(int index) const;
    int currentPageIndex() const { return m_current; }
    void setCurrentPageIndex(int index);

    // An action of the title-bar area at the right end of the tab row, visible also while minimised.
    QAction *addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu = nullptr);

    RibbonSystemButton *addSystemButton(const QString &text);
    RibbonSystemButton *systemButton() const { return m_systemButton; }
    // The button on top of the backstage column that closes it; null until there is a backstage.
    QToolButton *backstageCloseButton() const;
    RibbonQuickAccessBar *quickAccessBar() const { return m_quickAccess; }

    // Hides QWidget::isMinimized on purpose: a bar is never a window.
    bool isMinimized() const { return m_minimized; }
    void setMinimized(bool minimized);
    void setMaximized(bool maximized) { setMinimized(!maximized); }

    // Remembered only: there is no drawn title bar and there are no key tips.
    bool isFrameThemeEnabled() const { return m_frameTheme; }
    void setFrameThemeEnabled(bool enabled) { m_frameTheme = enabled; }
    bool isKeyTipsEnabled() const { return m_keyTips; }
    void setKeyTipsEnabled(bool enabled) { m_keyTips = enabled; }

    // For tests: a page's tab and the title-bar button of an action.
    QRect tabRect(int index) const;
    QWidget *widgetForAction(QAction *action) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Places tab row and page again (font, style or content changed).
    void updateLayout();

signals:
    void currentPageChanged(int index);
    void minimizationChanged(bool minimized);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class RibbonBackstageView;
    friend class RibbonQuickAccessBar;

    int tabAt(const QPoint &pos) const;
    void clickTab(int index);
    void placePage();
    void scrollBy(int dx);
    int barHeight() const;

    QVector<RibbonPage *> m_pages;
    QVector<QRect> m_tabRects;
    QVector<RibbonButton *> m_titleButtons;
    QWidget *m_pageArea;
    QToolButton *m_scrollLeft;
    QToolButton *m_scrollRight;
    RibbonSystemButton *m_systemButton = nullptr;
    RibbonQuickAccessBar *m_quickAccess;
    QPointer<RibbonBackstageView> m_backstage;
    int m_current = -1;
    int m_hoverTab = -1;
    int m_scroll = 0;
    int m_tabLimit = 0;
    bool m_minimized = false;
    bool m_frameTheme = false;
    bool m_keyTips = true;
    bool m_placing = false;
};

} // namespace ribbon
