// Handle of RVNNetScapeSplitter: holds the fold button and whether its target is folded.
#pragma once

#include "RVNSplitterHandle.h"

class QResizeEvent;
class RVNNetScapeSplitter;
class RVNNetScapeSplitterButton;

class RVNNetScapeSplitterHandle : public RVNSplitterHandle
{
    Q_OBJECT

public:
    enum MouseState { Idle = -1, Pressed = 0, Dragged = 1, Released = 2 };

    RVNNetScapeSplitterHandle(Qt::Orientation orientation, RVNSplitter *parent);
    ~RVNNetScapeSplitterHandle() override;

    RVNNetScapeSplitterButton *button() const { return m_button; }
    int buttonLength() const { return m_buttonLength; }
    int collapsedLength() const { return m_collapsedLength; }
    void setCollapsedLength(int length) { m_collapsedLength = length; }
    int restoreLength() const { return m_restoreLength; }
    void setRestoreLength(int length) { m_restoreLength = length; }
    int mouseState() const { return m_mouseState; }
    void setMouseState(int state) { m_mouseState = state; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }
    RVNNetScapeSplitter *netScapeSplitter() const { return m_splitter; }

    // The arrow direction (RVNNetScapeSplitterButton::Direction) for a state: expanded
    // points toward the target, folded away from it.
    int directionFor(bool expanded) const;
    // Points the button's arrow for the given state.
    void applyDirection(bool expanded);

Q_SIGNALS:
    void notifyIndex2TargetWidth(RVNNetScapeSplitterHandle *handle, int targetLength);

public Q_SLOTS:
    virtual void handlerButtonClick();
    // Centres the button on a handle of the given length.
    virtual void adjustButtonPos(int length);
    virtual void adjustButtonPos(QResizeEvent *e);

protected:
    // Replaces the button (the Ex handle puts its styled button in place).
    void setButton(RVNNetScapeSplitterButton *button);

    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    RVNNetScapeSplitterButton *m_button = nullptr;
    int m_buttonLength = 120;
    int m_collapsedLength = 12;
    int m_restoreLength = 100;
    RVNNetScapeSplitter *m_splitter;
    int m_mouseState = Idle;
    bool m_expanded = true;
};
