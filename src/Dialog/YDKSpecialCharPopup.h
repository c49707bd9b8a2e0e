// Opens the special-character picker for one dialog: a tool window titled "特殊字符" beside the
// dialog's special-character button, inside the available area of the screen it opens on. The
// dialog keeps one pop-up object and connects its speChar() to its own insertion slot.
#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QPoint;
class QRect;
class QSize;
class QWidget;
class YDKDialog;

class YDKSpecialCharPopup : public QObject
{
    Q_OBJECT
public:
    enum ButtonMode {
        DisableButton, // the button is off while the picker is open
        KeepButtonEnabled, // the button stays on; pressing it again brings the picker forward
    };

    // The pop-up and the picker's frame are children of owner and go with it; the dying picker
    // reaches only the pop-up, never an owner half destroyed. The picker also closes when the
    // owner is hidden (its dialog closed).
    YDKSpecialCharPopup(QWidget *owner, QAbstractButton *button, ButtonMode mode = DisableButton);
    ~YDKSpecialCharPopup() override;

    // Keep: the picker is made once; closing hides it and open() shows it again as the user
    // left it. It is placed once, when it is made.
    void setKeepPicker(bool keep) { m_keep = keep; }
    // The picker opens against the right edge of the screen, vertically centred, instead of
    // below the button (for an owner whose command has no button of its own).
    void setRightEdgePlacement(bool on) { m_rightEdge = on; }

    // Shows the picker below the button. The program has one picker at a time: when this
    // pop-up's picker is open it comes forward; another pop-up's picker is closed first.
    void open();
    // Closes the picker at once; the button comes back as the picker goes.
    void close();
    bool isOpen() const;
    // The frame holding the picker, or null when it is closed.
    YDKDialog *frame() const { return m_frame; }

    // Top-left corner for a pop-up of the given size beside the anchor, inside available: the
    // program's one rule for pop-ups (RVNPopupPlacement::place).
    static QPoint placement(const QSize &size, const QRect &anchor, const QRect &available);
    // Top-left corner against the right edge of available, vertically centred.
    static QPoint rightEdgePlacement(const QSize &size, const QRect &available);

signals:
    // The character picked; the owner inserts it where its text goes.
    void speChar(const QString &character);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setButtonEnabled(bool enabled);
    void place(YDKDialog *frame) const;

    QWidget *m_owner;
    QPointer<QAbstractButton> m_button;
    ButtonMode m_mode;
    QPointer<YDKDialog> m_frame;
    bool m_keep = false;
    bool m_rightEdge = false;
};
