// The frameless window of the program's dialogs: paints its own shadow, body and blue title
// band, and lets the window system move it from any point that is not over a child and resize
// it from its 5-pixel edges.
#pragma once

#include <QDialog>

class QPainter;

class YDKShadowDialog : public QDialog
{
    Q_OBJECT
public:
    // Window-manager answers of a hit test, with the values the window system gives them.
    enum HitTest {
        HitNone = 0,
        HitCaption = 2,
        HitLeft = 10,
        HitRight = 11,
        HitTop = 12,
        HitTopLeft = 13,
        HitTopRight = 14,
        HitBottom = 15,
        HitBottomLeft = 16,
        HitBottomRight = 17,
    };

    explicit YDKShadowDialog(bool translucent, QWidget *parent = nullptr);
    ~YDKShadowDialog() override;

    // What a point (relative to the window) means: HitNone over a child, caption elsewhere, and
    // the resize edges within border pixels of the sides (strict bounds: column 0 and row 0 are
    // caption) unless the window is maximised.
    static HitTest hitTest(const QPoint &pos, const QSize &size, int border, bool overChild, bool maximised);
    HitTest hitTest(const QPoint &pos) const;

    // Paints the drop shadow (5 pixels at the sides, 3 at the top, 7 at the bottom) and the
    // light body inside it, for frameless windows of this look.
    static void paintFrame(QPainter &painter, const QSize &size);

    // A window shown without a place of its own opens where the dialog places it (centred over
    // its parent's window, with no room left for a frame it does not have; without a size of its
    // own, at its content's size; both afresh each time it is shown: neither is taken for one the
    // program chose), given to the window system as the program's own and
    // set before the window system window is made: a window manager that placed the window
    // itself, or answered a late move or resize, may leave the toolkit believing it at the
    // screen's corner, and everything placed from it (the lists of its combo boxes, the
    // windows centred over it) opens off by that much.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool paintsMaximised() const;

    QRect m_availableRect;
    int m_titleHeight = 30;
    int m_borderWidth = 5;
};
