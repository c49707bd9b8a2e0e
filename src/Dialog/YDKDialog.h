// The common dialog frame: a title bar over a content area holding one content widget (as a
// rule a YDKWidget). Openers connect the content's closeWidget() to close().
#pragma once

#include "YDKShadowDialog.h"

class QHBoxLayout;
class YDKTitleWidget;

class YDKDialog : public YDKShadowDialog
{
    Q_OBJECT
public:
    explicit YDKDialog(bool translucent, QWidget *parent = nullptr);
    ~YDKDialog() override;

    // Shows "  " + title; the caller's string gets the two blanks too.
    void setTitle(QString &title);
    void setTitle(const QString &title);
    // The content becomes a child of the content area and dies with the frame; null does nothing.
    void setContentWidget(QWidget *content);
    YDKTitleWidget *titleWidget() const { return m_titleBar; }

public slots:
    void showMaximize();
    // Direction -1 shrinks by delta, any other direction grows by it.
    void updateDialogHeight(int delta, int direction);

private:
    YDKTitleWidget *m_titleBar;
    QWidget *m_contentArea;
    QHBoxLayout *m_contentLayout;
    bool m_maximized = false;
    QRect m_normalGeometry;
};
