/*
 * Checks a font family combo box and the delegate that draws its entries. Some cases build the
 * whole list and read back its style, current family, popup size and edit field. The others drive
 * a delegate of their own with a small model or a bare family name, so they don't depend on the
 * installed fonts. Every slot creates its own objects, so no state passes from one to the next.
 * Cases that show a window wait until it is exposed before they look at the popup or the cursor.
 */
#include "GFontListEx.h"
#include "RVNFontListDelegate.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

class tst_GFontListEx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void checkMarkFollowsCurrentFamily();
    void sampleByFamilyName_data();
    void sampleByFamilyName();
    void entriesAre25High();
    void selectedEntryHighlight();
    void popupIsAtLeast350Wide();
    void narrowListShowsFamilyStart();
};

void tst_GFontListEx::construction()
{
    GFontListEx list;
    QCOMPARE(list.objectName(), QStringLiteral("RVNFontListEx"));
    QCOMPARE(list.property("GFontListEx").toString(), QStringLiteral("hasborder"));
    QVERIFY(list.styleSheet().contains(QLatin1String("GFontListEx")));
    QVERIFY(qobject_cast<RVNFontListDelegate *>(list.itemDelegate()));
    // Once a style sheet is set, Qt wraps the widget's style in a QStyleSheetStyle, so style() can
    // return that wrapper instead of the scroll style. Either one is accepted.
    QVERIFY(list.style()->inherits("QStyleSheetStyle") || list.style()->inherits("RVNScrollStyle"));
    QVERIFY(list.findChild<QStyle *>()); // the scroll style, owned by the list
}

void tst_GFontListEx::checkMarkFollowsCurrentFamily()
{
    GFontListEx list;
    auto *delegate = qobject_cast<RVNFontListDelegate *>(list.itemDelegate());
    // With more than two families, two steps forward reach two different entries, even when the
    // modulo wraps from the last index to 0.
    QVERIFY(list.count() > 2);
    for (int step = 1; step <= 2; ++step) {
        const int index = (list.currentIndex() + 1) % list.count();
        list.setCurrentIndex(index);
        QCOMPARE(delegate->currentFamily(), list.itemText(index));
    }
}

void tst_GFontListEx::sampleByFamilyName_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("sample");

    // The characters of the family name choose the sample. One Han character is enough for the
    // Chinese text, as the mixed name shows, while full-width Latin with katakana still gets the
    // Latin sample.
    QTest::newRow("Latin name") << "Arial"
                                << "effect";
    QTest::newRow("name with 黑") << "微软雅黑"
                                  << "字体效果";
    QTest::newRow("mixed name") << "WenQuanYi 正黑"
                                << "字体效果";
    QTest::newRow("other script only") << "ＭＳ ゴシック"
                                       << "effect";
}

void tst_GFontListEx::sampleByFamilyName()
{
    QFETCH(QString, family);
    QFETCH(QString, sample);
    RVNFontListDelegate delegate;
    QCOMPARE(delegate.sampleFor(family), sample);
}

void tst_GFontListEx::entriesAre25High()
{
    RVNFontListDelegate delegate;
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Arial")));
    model.appendRow(new QStandardItem(QStringLiteral("A very long family name for measuring")));
    QStyleOptionViewItem option;
    option.font.setPointSize(10);
    const QSize shortHint = delegate.sizeHint(option, model.index(0, 0));
    const QSize longHint = delegate.sizeHint(option, model.index(1, 0));
    QCOMPARE(shortHint.height(), 25);
    QCOMPARE(longHint.height(), 25);
    // The option carries 10 points but the expected width is measured at 15, so a hint taken from
    // the option's own font would be too narrow.
    QFont big = option.font;
    big.setPointSize(15);
    QCOMPARE(longHint.width(), QFontMetrics(big).horizontalAdvance(model.index(1, 0).data().toString()));
}

// A selected entry is filled from 8 pixels inside its left edge to 9 inside its right edge.
void tst_GFontListEx::selectedEntryHighlight()
{
    RVNFontListDelegate delegate;
    delegate.setCurrentFamily(QString());
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("NoSuchFamily")));
    // RGB32 stores no transparency, so the pixels read back below can be compared with opaque
    // colours exactly.
    QImage image(200, 25, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 25);
    option.state = QStyle::State_Selected;
    option.palette.setColor(QPalette::Highlight, QColor(219, 243, 252));
    option.palette.setColor(QPalette::HighlightedText, Qt::black);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    const QColor highlight(219, 243, 252);
    QCOMPARE(QColor(image.pixel(7, 1)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(8, 1)), highlight);
    // In a row 200 pixels wide the fill covers columns 8 to 190, and column 200 - 9 = 191 is white
    // again.
    QCOMPARE(QColor(image.pixel(190, 1)), highlight);
    QCOMPARE(QColor(image.pixel(191, 1)), QColor(Qt::white));
}

void tst_GFontListEx::popupIsAtLeast350Wide()
{
    QWidget window;
    window.resize(200, 100);
    auto *list = new GFontListEx(&window);
    // The list is only 120 pixels wide and its window 200, so a popup of 350 can't get its width
    // from either of them.
    list->setGeometry(10, 10, 120, 27);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
    list->showPopup();
    QWidget *popup = list->view()->window();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 10000);
    // The drop shadow adds its margins around the 350 pixels.
    QVERIFY(popup->width() >= 350);
    QVERIFY(popup->minimumWidth() >= 350);
    QCOMPARE(list->view()->palette().color(QPalette::Highlight), QColor(219, 243, 252));
    QCOMPARE(list->view()->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::black));
    list->hidePopup();
}

void tst_GFontListEx::narrowListShowsFamilyStart()
{
    // The ribbon's 80-pixel list showed "u Sans" for "DejaVu Sans".
    GFontListEx list;
    list.setFixedSize(80, 24);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list, 10000));
    const int item = list.findText(QStringLiteral("DejaVu Sans"));
    QVERIFY2(item >= 0, "DejaVu Sans is not installed (scripts/install-deps installs it)");
    list.setCurrentIndex(item);
    QCOMPARE(list.lineEdit()->text(), QStringLiteral("DejaVu Sans"));
    // The test polls because the cursor may go back to 0 only after events have run. With the
    // cursor at 0 the narrow field shows the start of the name.
    QTRY_COMPARE_WITH_TIMEOUT(list.lineEdit()->cursorPosition(), 0, 10000);
    list.setEditText(QStringLiteral("DejaVu Sans Mono"));
    QTRY_COMPARE_WITH_TIMEOUT(list.lineEdit()->cursorPosition(), 0, 10000);

    // Typed text keeps its cursor.
    list.lineEdit()->end(false);
    QTest::keyClicks(list.lineEdit(), QStringLiteral("x"));
    // Lets a pending cursor reset run first, so the comparison would catch one that also hits
    // typed text.
    QApplication::processEvents();
    QCOMPARE(list.lineEdit()->cursorPosition(), list.lineEdit()->text().size());
}

QTEST_MAIN(tst_GFontListEx)
#include "tst_fontlist.moc"
