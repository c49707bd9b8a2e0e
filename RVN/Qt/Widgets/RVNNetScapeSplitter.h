// A two-pane splitter whose handle carries a button that folds one pane (the target) to a small
// collapsed length and restores it; dragging the handle into the target's last pixels folds it
// too. The program uses the Ex variant (RVNNetScapeSplitterEx).
#pragma once

#include "RVNSplitter.h"

class QResizeEvent;
class QShowEvent;
class RVNNetScapeSplitterHandle;

class RVNNetScapeSplitter : public RVNSplitter
{
    Q_OBJECT

public:
    // Fixed at construction in the program; adjustable for special uses and tests.
    struct Settings
    {
        int collapsedLength = 12; // length of a folded target
        // 0: the target is the left pane (horizontal) or the bottom pane (vertical);
        // 1: the right pane or the top pane.
        int reverse = 0;
        bool collapseAtFirstShow = false; // fold the target completely when first shown
        bool rememberLength = true; // a fold by click remembers the target's length
        int initialExpandedLength = -1; // restore length given at first show, when > 0
        double initialExpandedRatio = -1.0; // else restore length = splitter length × ratio
    };

    explicit RVNNetScapeSplitter(QWidget *parent = nullptr);
    ~RVNNetScapeSplitter() override;

    Settings settings() const { return m_settings; }
    void setSettings(const Settings &settings) { m_settings = settings; }

    // Whether the target of a handle is the pane before it (else the one after it).
    bool targetIsBefore() const;

Q_SIGNALS:
    void resizeSignal(QResizeEvent *e);
    void resizeSignal(int length);

public Q_SLOTS:
    // Gives the target pane of handle targetLength and the difference to the other pane.
    void resetIndexLength(RVNNetScapeSplitterHandle *handle, int targetLength);
    // Folds or unfolds the handle at index by where it was moved to.
    void emitHandlerMoved(int pos, int index);

protected:
    RVNSplitterHandle *createHandle() override;
    // Connects a new handle to the splitter's resize signals and its fold requests.
    RVNNetScapeSplitterHandle *setUpHandle(RVNNetScapeSplitterHandle *handle);

    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    Settings m_settings;
    bool m_firstShowPending = true;
};
