// The system button's backstage: while shown it covers the main window's client area, ribbon
// bar included, with a column of entries (close button, pages, actions) beside the current page.
// aboutToShow/aboutToHide come once per change; a show() or hide() from inside their handlers
// counts as already done, so handlers may call them without recursing.
#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ribbon {

class RibbonBackstagePage;
class RibbonBar;

class RibbonBackstageView : public QWidget
{
    Q_OBJECT
public:
    // Built with the ribbon bar as parent, which then owns it.
    explicit RibbonBackstageView(QWidget *parent);

    // An entry that shows the page; set the caption as the action's text.
    QAction *addPage(RibbonBackstagePage *page);
    // An entry below the pages that only fires its action.
    QAction *addAction(const QString &text);
    QAction *addAction(const QIcon &icon, const QString &text);

    // Set, neither Esc nor the system button closes the view; hide() and the close button do.
    bool isClosePrevented() const { return m_closePrevented; }
    void setClosePrevented(bool prevented) { m_closePrevented = prevented; }

    void setVisible(bool visible) override;
    // Hides the QWidget functions: shown means asked to show, also before the window is; the
    // size is always the window's client area.
    bool isVisible() const { return m_open; }
    void adjustSize();

    // The entry that shows the action (for tests).
    QWidget *widgetForAction(QAction *action) const;

signals:
    void aboutToShow();
    void aboutToHide();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class RibbonBar;

    QWidget *addEntry(QAction *action, int position);
    void setCurrentPage(int index);
    void setColumnFont(const QFont &font);
    QWidget *hostWindow() const;

    QPointer<RibbonBar> m_bar;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QToolButton *m_closeButton;
    QStackedWidget *m_stack;
    QVector<QWidget *> m_pageEntries;
    QVector<QWidget *> m_actionEntries;
    QPointer<QWidget> m_watchedWindow;
    bool m_open = false;
    bool m_notifying = false;
    bool m_closePrevented = false;
};

} // namespace ribbon
