/*
 * Checks three combo boxes: a custom one with its own line edit, a styled one derived from it, and
 * one that offers line widths. Text behaviour is tested by sending keys straight to the line edit,
 * which works without showing the box. Popup and focus tests show a window first and wait for it,
 * because their sizes and focus exist only then. Expected geometry is asked from the active style
 * or measured beforehand, so it does not depend on one platform's look.
 */
#include "RVNComboBoxLineEdit.h"
#include "RVNCustomComboBox.h"
#include "RVNCustomComboBoxEx.h"
#include "RVNLineWidthComboBox.h"
#include "RVNScrollStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QtTest>

class tst_ComboBoxes : public QObject
{
    Q_OBJECT
private slots:
    void readOnlyClearsOnDelete_data();
    void readOnlyClearsOnDelete();
    void textOperations();
    void popupWidensForTree();
    void libraryLook();
    void borderOffStaysOff();
    void lineWidths();
    void lineEditCoversFrame();
    void narrowBoxShowsTextStart();
    void narrowPopupRowsFit();
};

// A read-only box refuses the typed "x" but lets Backspace or Delete empty the whole text; an
// editable one loses only the character before the cursor.
void tst_ComboBoxes::readOnlyClearsOnDelete_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("afterTyping");
    QTest::addColumn<QString>("afterKey");
    QTest::newRow("read-only, Backspace") << true << int(Qt::Key_Backspace) << "一层"
                                          << "";
    QTest::newRow("read-only, Delete") << true << int(Qt::Key_Delete) << "一层"
                                       << "";
    QTest::newRow("editable, Backspace") << false << int(Qt::Key_Backspace) << "一层x"
                                         << "一层";
}

void tst_ComboBoxes::readOnlyClearsOnDelete()
{
    QFETCH(bool, readOnly);
    QFETCH(int, key);
    QFETCH(QString, afterTyping);
    QFETCH(QString, afterKey);
    RVNCustomComboBox combo;
    combo.addItem(QStringLiteral("一层"));
    combo.setReadOnly(readOnly);
    QCOMPARE(combo.readOnly(), readOnly);
    QCOMPARE(combo.property("readOnly").toBool(), readOnly);
    // Read-only is not the same as not editable: the line edit stays, and it is what handles the
    // keys.
    QVERIFY(combo.isEditable());
    QVERIFY(qobject_cast<RVNComboBoxLineEdit *>(combo.lineEdit()));
    combo.lineEdit()->end(false);
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("x"));
    QCOMPARE(combo.currentText(), afterTyping);
    // With the cursor at the end, Delete has nothing to its right to remove in an ordinary line
    // edit, so an empty text shows the read-only handling at work.
    combo.lineEdit()->end(false);
    QTest::keyClick(combo.lineEdit(), Qt::Key(key));
    QCOMPARE(combo.currentText(), afterKey);
}

void tst_ComboBoxes::textOperations()
{
    RVNCustomComboBox combo;
    // setEditText() acts only on an editable box, so this also relies on the box being editable
    // from the start.
    combo.setEditText(QStringLiteral("abc"));
    QSignalSpy cursor(&combo, &RVNCustomComboBox::cursorPositionChanged);
    QSignalSpy selection(&combo, &RVNCustomComboBox::selectionChanged);
    combo.deleteSelectedText();
    QCOMPARE(combo.currentText(), QStringLiteral("abc"));
    QVERIFY(!combo.hasSelectedText());
    // Marks the "b" of "abc", so deleting the selection leaves "ac".
    combo.lineEdit()->setSelection(1, 1);
    QVERIFY(combo.property("hasSelectedText").toBool());
    // At least one signal is asked for, not exactly one, as a single change of selection may be
    // reported more than once.
    QVERIFY(selection.count() >= 1);
    QVERIFY(cursor.count() >= 1);
    combo.deleteSelectedText();
    QCOMPARE(combo.currentText(), QStringLiteral("ac"));
}

void tst_ComboBoxes::popupWidensForTree()
{
    QWidget window;
    auto *combo = new RVNCustomComboBox(&window);
    combo->setGeometry(10, 10, 120, 25);
    auto *model = new QStandardItemModel(combo);
    auto *top = new QStandardItem(QStringLiteral("地基与基础"));
    // The long text sits in a child row, so it counts towards the tree's width only when the
    // branch is expanded.
    top->appendRow(
        new QStandardItem(QStringLiteral("一个相当长的检验批名称用来撑开下拉列表的宽度，一个相当长的检验批名称")));
    model->appendRow(top);
    auto *tree = new QTreeView;
    tree->setHeaderHidden(true);
    combo->setModel(model);
    combo->setView(tree);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));

    combo->showPopup();
    QWidget *popup = tree->window();
    // The width checks below must apply to the popup's own window and not to the host.
    QVERIFY(popup != &window);
    QCOMPARE(popup->maximumWidth(), 1000);
    const int before = popup->minimumWidth();
    QVERIFY(before >= combo->width());
    tree->resizeColumnToContents(0);
    tree->expand(model->index(0, 0));
    // Expanding has to widen the popup without a call from here, and it may not fall below the
    // earlier width when the tree needs less.
    QCOMPARE(popup->minimumWidth(), qMax(before, tree->sizeHint().width()));
    combo->hidePopup();
    // Closed: branch changes no longer touch the popup.
    popup->setMinimumWidth(0);
    // The minimum was just set to 0, so a handler still at work would show as another value.
    tree->collapse(model->index(0, 0));
    QCOMPARE(popup->minimumWidth(), 0);
}

void tst_ComboBoxes::libraryLook()
{
    RVNCustomComboBoxEx combo;
    QCOMPARE(combo.maxVisibleItems(), 6);
    QVERIFY(qobject_cast<QListView *>(combo.view()));
    // The style sheet wraps the widget's style; the compact scroll style answers beneath it.
    QVERIFY(combo.findChild<RVNScrollStyle *>());
    QCOMPARE(combo.style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, nullptr, &combo), 45);
    QVERIFY(combo.styleSheet().contains(QLatin1String("QScrollBar:vertical {\n    width: 14px;")));
    // The view's parent is the popup container, which is the widget that carries the property.
    QVERIFY(combo.view()->parentWidget()->property("hasShadow").toBool());
    QVERIFY(combo.hasBorder());
}

void tst_ComboBoxes::borderOffStaysOff()
{
    RVNCustomComboBoxEx combo;
    // The property does not exist until the border is first switched off.
    QVERIFY(!combo.property("borderStyle").isValid());
    combo.setHasBorder(false);
    QCOMPARE(combo.property("borderStyle").toString(), QStringLiteral("noBorder"));
    combo.setHasBorder(true);
    QVERIFY(combo.hasBorder());
    QCOMPARE(combo.property("borderStyle").toString(), QStringLiteral("noBorder"));
}

void tst_ComboBoxes::lineWidths()
{
    // Both ends are included: 2 to 6 gives five entries, and index 3 stands for 2 + 3 = 5.
    RVNLineWidthComboBox combo(2, 6);
    QCOMPARE(combo.count(), 5);
    QCOMPARE(combo.currentWidth(), 2);
    combo.setCurrentIndex(3);
    QCOMPARE(combo.currentWidth(), 5);
    // Without a current entry the last valid width is still reported.
    combo.setCurrentIndex(-1);
    QCOMPARE(combo.currentWidth(), 5);
}

void tst_ComboBoxes::lineEditCoversFrame()
{
    RVNCustomComboBox plain;
    RVNCustomComboBoxEx styled;
    for (RVNCustomComboBox *combo : {&plain, static_cast<RVNCustomComboBox *>(&styled)}) {
        combo->resize(180, 30);
        combo->show();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // initFrom() does not know about editing, so this is set by hand; otherwise the style
        // would lay out a box without an edit field.
        option.editable = true;
        option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
        const QRect field
            = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // The plain box lets its line edit reach 2 pixels over the style's field on each side, so
        // it is 4 wider and 4 higher; the styled box keeps the style's rectangle.
        const int grow = combo == &plain ? 2 : 0;
        QCOMPARE(combo->lineEdit()->geometry(), field.adjusted(-grow, -grow, grow, grow));
    }
}

void tst_ComboBoxes::narrowBoxShowsTextStart()
{
    // The focus is elsewhere, as when the ribbon mirrors the selected cell.
    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    auto *other = new QLineEdit;
    // Adding it to the layout makes the host its parent, which deletes it.
    auto &combo = *new RVNCustomComboBoxEx;
    layout->addWidget(other);
    layout->addWidget(&combo);
    combo.setEditable(true);
    combo.addItems({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")});
    // Too narrow for either name, so the cursor position decides which part of the text is in
    // view.
    combo.setFixedWidth(60);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, 10000));
    other->setFocus();
    // Focus may arrive a little later than setFocus(), so it is polled for.
    QTRY_VERIFY_WITH_TIMEOUT(other->hasFocus(), 10000);
    combo.setCurrentIndex(1);
    QCOMPARE(combo.lineEdit()->cursorPosition(), 0);
    combo.setEditText(QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(combo.lineEdit()->cursorPosition(), 0);

    // Someone typing keeps the cursor where the typing put it.
    combo.lineEdit()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(combo.lineEdit()->hasFocus(), 10000);
    combo.lineEdit()->end(false);
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("x"));
    QCOMPARE(combo.lineEdit()->cursorPosition(), combo.lineEdit()->text().size());
}

void tst_ComboBoxes::narrowPopupRowsFit()
{
    // The ribbon's font-size box: two-digit sizes elided to "…" in a box sized for "72".
    RVNCustomComboBoxEx combo;
    combo.setEditable(true);
    for (int size : QFontDatabase::standardSizes())
        combo.addItem(QString::number(size));
    // The widest row, which a popup only as wide as its 40-pixel box could not hold.
    combo.addItem(QStringLiteral("a rather long entry"));
    combo.setFixedWidth(40);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo, 10000));
    combo.showPopup();
    QAbstractItemView *list = combo.view();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000);
    // The viewport is what remains for the rows after frame and scroll bar, so each row's size
    // hint is measured against it.
    const int room = list->viewport()->width();
    for (int row = 0; row < combo.count(); ++row) {
        const QModelIndex index = combo.model()->index(row, 0);
        QVERIFY2(list->sizeHintForIndex(index).width() <= room, qPrintable(combo.itemText(row)));
    }
    combo.hidePopup();
}

QTEST_MAIN(tst_ComboBoxes)
#include "tst_comboboxes.moc"
