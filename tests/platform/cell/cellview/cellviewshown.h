// The control shown and focused as the user meets it, with every event it raises recorded by its
// generic name, and the small table most of the view's tests run on.
#pragma once

#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "CellView.h"
#include "QAxWidget.h"

#include <QApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace cellviewtest {

// A shown, focused control on a small fixture, with every event recorded by its generic name.
struct Shown
{
    // Parent of the two widgets below, which it deletes with itself. Members are destroyed in
    // reverse order, so the string lists are gone before this window and its children; that is why
    // the destructor has to cut the signal connection first.
    QWidget window;
    QAxWidget *ax;
    // A second place for the focus to go; the word "Blur" in a key script moves it here.
    QLineEdit *other;
    CellControl *cell;
    CellView *view;
    // One entry per event in the order raised, as the name, a space and the values joined by
    // commas.
    QStringList seen;
    // EditChanged, the editor's own news, apart from the events of the cells.
    QStringList edits;

    explicit Shown(const CellWorkbook &book)
    {
        ax = new QAxWidget(QString::fromLatin1(CellControl::ClassId), &window);
        other = new QLineEdit(&window);
        auto *box = new QVBoxLayout(&window);
        box->addWidget(ax);
        box->addWidget(other);
        cell = static_cast<CellControl *>(ax->controlObject());
        cell->setWorkbook(book);
        view = static_cast<CellView *>(cell->view());
        window.resize(800, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        // On a timeout the macro returns from the constructor at once, so the view is not given
        // the focus and no events are recorded.
        QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
        view->setFocus();
        // Connected last, so that whatever loading, showing and focusing raise is not recorded and
        // a test starts with empty lists. The last argument points to the event's values as a
        // QVariantList.
        QObject::connect(ax, &QAxWidget::signal, ax, [this](const QString &name, int, void *argv) {
            QStringList values;
            for (const QVariant &v : *static_cast<QVariantList *>(argv))
                values << v.toString();
            // The parameter list is cut from the name: Name(int,int) with 2 and 3 becomes "Name
            // 2,3". An event without values keeps the trailing space, "Name ".
            const QString event
                = name.section(QLatin1Char('('), 0, 0) + QLatin1Char(' ') + values.join(QLatin1Char(','));
            (name.startsWith(QLatin1String("EditChanged")) ? edits : seen) << event;
        });
    }

    // An editor still open commits when the window goes; the record is gone by then.
    ~Shown() { QObject::disconnect(ax, &QAxWidget::signal, nullptr, nullptr); }

    // Keys spelled as modifiers and a name: "Backspace", "Backtab", "CtrlEnd", "ShiftCtrlRight".
    bool namedKey(QString k)
    {
        static const QHash<QString, Qt::Key> names {{"Backspace", Qt::Key_Backspace}, {"Backtab", Qt::Key_Backtab},
            {"Home", Qt::Key_Home}, {"End", Qt::Key_End}, {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right},
            {"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}, {"A", Qt::Key_A}};
        Qt::KeyboardModifiers modifiers;
        // Shift is tried before Ctrl, so modifiers must be spelled in that order: "ShiftCtrlRight"
        // loses Shift, then Ctrl, and leaves "Right", while "CtrlShiftRight" is not recognised.
        for (const auto &[prefix, modifier] : {std::pair {QLatin1String("Shift"), Qt::ShiftModifier},
                 std::pair {QLatin1String("Ctrl"), Qt::ControlModifier}}) {
            // A prefix is taken off only if a known key follows it, directly or after "Ctrl", so
            // an ordinary word such as "Shifty" stays whole.
            if (k.startsWith(prefix) && names.contains(k.mid(prefix.size()).section(QLatin1String("Ctrl"), -1))) {
                modifiers |= modifier;
                k = k.mid(prefix.size());
            }
        }
        // A bare "A" is refused, so that keys() types it as text; only with a modifier, as in
        // "CtrlA", is it a key here. On false nothing has been sent, and the caller's word is
        // unchanged because k is a copy.
        if (!names.contains(k) || (k == QLatin1String("A") && modifiers == Qt::NoModifier))
            return false;
        QTest::keyClick(focus(), names.value(k), modifiers);
        return true;
    }
    QString text(int c, int r, int s = 0)
    {
        return ax->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
    }
    // The middle of a cell in the view's own coordinates, as mouse events sent to the view need
    // it.
    QPoint at(int c, int r) { return view->cellRect(c, r).center(); }
    // Falls back to the view when no widget has the focus, so key events have a target.
    QWidget *focus() { return QApplication::focusWidget() ? QApplication::focusWidget() : view; }
    // Keys as the user types them, each to whatever has the focus then.
    void keys(const QString &script)
    {
        // Words are split at spaces, so a space itself is typed with the word "Space". A word that
        // names no key or action is typed character by character, with 'x' sent for a character
        // outside Latin-1. The focus is looked up again for every key, since the one before may
        // have moved it: "ab Enter" is three key clicks, each with its own lookup.
        for (const QString &k : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (k == QLatin1String("Enter"))
                QTest::keyClick(focus(), Qt::Key_Return);
            else if (k == QLatin1String("AltEnter"))
                QTest::keyClick(focus(), Qt::Key_Return, Qt::AltModifier);
            else if (k == QLatin1String("Tab"))
                QTest::keyClick(focus(), Qt::Key_Tab);
            else if (k == QLatin1String("Esc"))
                QTest::keyClick(focus(), Qt::Key_Escape);
            else if (k == QLatin1String("F2"))
                QTest::keyClick(focus(), Qt::Key_F2);
            else if (k == QLatin1String("End"))
                QTest::keyClick(focus(), Qt::Key_End);
            else if (k == QLatin1String("Right"))
                QTest::keyClick(focus(), Qt::Key_Right);
            else if (k == QLatin1String("Down"))
                QTest::keyClick(focus(), Qt::Key_Down);
            else if (k == QLatin1String("ShiftRight"))
                QTest::keyClick(focus(), Qt::Key_Right, Qt::ShiftModifier);
            else if (k == QLatin1String("ShiftDown"))
                QTest::keyClick(focus(), Qt::Key_Down, Qt::ShiftModifier);
            else if (k == QLatin1String("Delete"))
                QTest::keyClick(focus(), Qt::Key_Delete);
            else if (k == QLatin1String("Space"))
                QTest::keyClick(focus(), Qt::Key_Space);
            else if (k == QLatin1String("CtrlC"))
                QTest::keyClick(focus(), Qt::Key_C, Qt::ControlModifier);
            else if (k == QLatin1String("CtrlX"))
                QTest::keyClick(focus(), Qt::Key_X, Qt::ControlModifier);
            else if (k == QLatin1String("CtrlV"))
                QTest::keyClick(focus(), Qt::Key_V, Qt::ControlModifier);
            else if (namedKey(k))
                ;
            else if (k == QLatin1String("Blur"))
                other->setFocus(Qt::MouseFocusReason);
            else if (k == QLatin1String("Click22"))
                QTest::mouseClick(view, Qt::LeftButton, {}, at(2, 2));
            else if (k.startsWith(QLatin1String("ime:"))) {
                // Commits the text after "ime:" in one event, as an input method does, which lets
                // a script enter Chinese text that key clicks cannot carry.
                QInputMethodEvent composed;
                composed.setCommitString(k.mid(4));
                QApplication::sendEvent(focus(), &composed);
            } else
                for (const QChar ch : k)
                    QTest::keyClick(focus(), ch.toLatin1() ? ch.toLatin1() : 'x');
        }
    }
};

// Builds a new workbook on each call, so tests can change theirs without affecting one another.
inline CellWorkbook smallBook()
{
    CellDocumentBuilder b;
    b.sheet(0, 6, 5, QStringLiteral("一")).sheet(1, 3, 3, QStringLiteral("二"));
    b.text(1, 1, 0, QStringLiteral("old")).text(1, 2, 0, QStringLiteral("below"));
    b.text(2, 1, 0, QStringLiteral("b1")).text(2, 2, 0, QStringLiteral("b2"));
    // The merge covers columns 3 and 4 of rows 3 and 4. The drop list sits in column 5, row 6, the
    // last cell of a sheet with 6 rows and 5 columns.
    b.merge(0, 3, 3, 4, 4).checkCell(5, 5, 0, 0).dropList(5, 6, 0, QStringLiteral("甲\r\n乙\r\n"));
    b.text(1, 6, 0, QStringLiteral("locked")).input(1, 6, 0, 5);
    return b.workbook();
}

} // namespace cellviewtest
