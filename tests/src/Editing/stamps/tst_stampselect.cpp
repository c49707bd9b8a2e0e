// The stamp selection dialog over a stamp folder in a scratch program folder: which files are
// stamps, the tiles and their rows, the hover delete button, selection and deletion, and the
// signals that carry the choice to the editing ribbon.
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "ProgramFolder.h"
#include "YDKMessageBox.h"
#include "YDKStampPreviewDlg.h"
#include "YDKStampSelectDlg.h"
#include "YDKTableFile.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Every test starts with an empty stamp folder. Stamps are added before the dialog is built, and
// message boxes are answered by a YDKMessageBoxScript, which must exist before the call that asks.
class tst_StampSelect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // The override is global state and would otherwise go on naming a scratch folder after that
    // folder is deleted.
    void cleanup() { platform::setProgramFolderOverride(QString()); }
    void listingRules();
    void tilesInRowsOfFour_data();
    void tilesInRowsOfFour();
    void hoverDeleteButton();
    void selectionMoves();
    void deleteAsksFirst();
    void noSelection();
    void previewConfirmedCarriesChoice_data();
    void previewConfirmedCarriesChoice();
    void cancelStamp_data();
    void cancelStamp();
    void uploadFromTheCaption();

private:
    void addStamps(const QStringList &names);

    // QTemporaryDir deletes its folder when destroyed, so the folder lasts until the next init()
    // replaces this pointer.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_StampSelect::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before stampFolder() is first asked for, because that path depends on the program
    // folder.
    platform::setProgramFolderOverride(m_dir->path());
    QVERIFY(QDir().mkpath(stampFolder()));
}

void tst_StampSelect::addStamps(const QStringList &names)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The format is given explicitly, so a file can have any suffix or none: "a.jpg" and "noext"
    // hold BMP data too. A failed QVERIFY leaves only this helper, not the calling test.
    for (const QString &name : names)
        QVERIFY(image.save(stampFolder() + QLatin1Char('/') + name, "BMP"));
}

void tst_StampSelect::listingRules()
{
    addStamps({QStringLiteral("a.jpg"), QStringLiteral("seal.JPG"), QStringLiteral("seal.png"),
        QStringLiteral("seal.copy.jpg"), QStringLiteral("noext"), QStringLiteral("b.gif"), QStringLiteral("c.bmp"),
        QStringLiteral("d.jpeg")});
    // The expected list leaves out "seal.JPG", "seal.png" and "noext": the suffix has to match in
    // lower case, and png is not among the accepted ones. "seal.copy.jpg" shows that only the last
    // suffix counts. The names come back sorted.
    QCOMPARE(YDKStampSelectDlg::stampFiles(stampFolder()),
        (QStringList {QStringLiteral("a.jpg"), QStringLiteral("b.gif"), QStringLiteral("c.bmp"),
            QStringLiteral("d.jpeg"), QStringLiteral("seal.copy.jpg")}));
}

void tst_StampSelect::tilesInRowsOfFour_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty folder") << 0 << 0;
    QTest::newRow("four") << 4 << 1;
    QTest::newRow("five") << 5 << 2;
}

void tst_StampSelect::tilesInRowsOfFour()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("s%1.bmp").arg(i));
    addStamps(names);
    YDKStampSelectDlg dialog(QString(), nullptr, QString(), nullptr);
    dialog.show();
    // The layout gives the tiles their final positions when the window is shown, so x and y are
    // read only after that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));
    QCOMPARE(dialog.tiles().size(), count);
    // Collects the distinct top edges; their number is the number of rows. Five tiles give two,
    // because the fifth wraps.
    QSet<int> tops;
    for (int i = 0; i < count; ++i) {
        QPushButton *tile = dialog.tiles().at(i);
        QCOMPARE(tile->size(), QSize(156, 156));
        tops.insert(tile->y());
        // Tiles 0, 4 and so on start a row and have no left neighbour to measure against. Within a
        // row the step is 156 + 45 = 201 px.
        if (i % 4 > 0)
            QCOMPARE(tile->x() - dialog.tiles().at(i - 1)->x(), 156 + 45);
    }
    QCOMPARE(tops.size(), rows);
}

void tst_StampSelect::hoverDeleteButton()
{
    addStamps({QStringLiteral("a.bmp"), QStringLiteral("b.bmp")});
    YDKStampSelectDlg dialog(QString(), nullptr, QString(), nullptr);
    QPushButton *tile = dialog.tiles().at(1);
    // The event is sent straight to the tile, so the test does not depend on where the mouse
    // pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(tile, &enter);
    // There is a single delete button, which moves into the tile under the mouse.
    QCOMPARE(dialog.deleteButton()->parentWidget(), tile);
    QCOMPARE(dialog.deleteButton()->pos(), QPoint(140, 0));
    // The dialog is never shown here, so isVisible() would be false either way; isHidden() reports
    // the button's own state.
    QVERIFY(!dialog.deleteButton()->isHidden());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile, &leave);
    QVERIFY(dialog.deleteButton()->isHidden());
}

void tst_StampSelect::selectionMoves()
{
    addStamps({QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("c.bmp")});
    YDKStampSelectDlg dialog(QString(), nullptr, QString(), nullptr);
    QList<QPushButton *> tiles = dialog.tiles();
    tiles.at(1)->click();
    QCOMPARE(dialog.selectedTile(), tiles.at(1));
    // A second click on the selected tile must not switch it off.
    tiles.at(1)->click();
    QCOMPARE(dialog.selectedTile(), tiles.at(1));
    QVERIFY(tiles.at(1)->isChecked());
    tiles.at(0)->click();
    QCOMPARE(dialog.selectedTile(), tiles.at(0));
    QVERIFY(!tiles.at(1)->isChecked());

    // Deleting the selected first tile leaves no selection; the third is still found by its id.
    YDKMessageBoxScript answers({1024});
    // deleteStamp() takes no argument: it acts on the tile entered last, so the Enter event has to
    // come first.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(tiles.at(0), &enter);
    dialog.deleteStamp();
    QCOMPARE(dialog.selectedTile(), nullptr);
    // tiles is a copy taken before the deletion, so index 2 is still "c.bmp" although the dialog
    // now has two tiles. Its entry 0 must not be used any more.
    tiles.at(2)->click();
    QCOMPARE(dialog.selectedTile(), tiles.at(2));
}

void tst_StampSelect::deleteAsksFirst()
{
    addStamps({QStringLiteral("a.bmp"), QStringLiteral("b.bmp")});
    YDKStampSelectDlg dialog(QString(), nullptr, QString(), nullptr);
    QPushButton *tile = dialog.tiles().at(0);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(tile, &enter);
    {
        // The script is confined to this block, so its answer is gone before the next script is
        // set up. 0 is the refusal; 1024 is QMessageBox::Ok.
        YDKMessageBoxScript answers({0});
        dialog.deleteStamp();
        QCOMPARE(answers.texts(), QStringList {QStringLiteral("确定要删除此图章?")});
    }
    QCOMPARE(dialog.tiles().size(), 2);
    QVERIFY(QFile::exists(stampFolder() + QStringLiteral("/a.bmp")));
    YDKMessageBoxScript answers({1024});
    // No new Enter event is sent: after a refusal the dialog still knows which tile was meant.
    dialog.deleteStamp();
    QCOMPARE(dialog.tiles().size(), 1);
    QCOMPARE(dialog.stampPaths(), QStringList {stampFolder() + QStringLiteral("/b.bmp")});
    QVERIFY(!QFile::exists(stampFolder() + QStringLiteral("/a.bmp")));
    // The button was a child of the removed tile, and Qt deletes children with their parent. It
    // has to leave the tile first to be usable here.
    QVERIFY(dialog.deleteButton()->isHidden());
}

void tst_StampSelect::noSelection()
{
    addStamps({QStringLiteral("a.bmp")});
    YDKStampSelectDlg dialog(QString(), nullptr, QString(), nullptr);
    YDKMessageBoxScript answers({1024});
    dialog.confirmed();
    QCOMPARE(answers.texts(), QStringList {QStringLiteral("请选择已经存在的图章或重新上传")});
}

void tst_StampSelect::previewConfirmedCarriesChoice_data()
{
    QTest::addColumn<bool>("currentOnly");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QPoint>("p2");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("current table") << true << true << QPoint(40, 30) << true;
    QTest::newRow("all tables") << false << true << QPoint(40, 30) << true;
    // A size of 0, 0 is what the preview sends when the control refused the picture, so there is
    // no stamp to lay.
    QTest::newRow("no extent") << true << true << QPoint(0, 0) << false;
    QTest::newRow("missing file") << true << false << QPoint(40, 30) << false;
}

void tst_StampSelect::previewConfirmedCarriesChoice()
{
    QFETCH(bool, currentOnly);
    QFETCH(bool, exists);
    QFETCH(QPoint, p2);
    QFETCH(bool, emitted);
    addStamps({QStringLiteral("a.bmp")});
    YDKStampSelectDlg dialog(QString(), nullptr, QString(), nullptr);
    (currentOnly ? dialog.currentOnlyButton() : dialog.allTablesButton())->setChecked(true);
    QSignalSpy update(&dialog, &YDKStampSelectDlg::updateTable);
    QSignalSpy closed(&dialog, &YDKStampSelectDlg::closeDialog);
    const QString path = stampFolder() + (exists ? QStringLiteral("/a.bmp") : QStringLiteral("/gone.bmp"));
    // Called directly in place of the preview's signal, so no control or table file is needed.
    dialog.previewConfirmed(path, QPoint(5, 6), p2);
    QCOMPARE(update.size(), emitted ? 1 : 0);
    if (emitted)
        QCOMPARE(update.at(0), (QVariantList {currentOnly, path, QPoint(5, 6), p2}));
    // The dialog closes in all four cases, including those where nothing is sent on.
    QCOMPARE(closed.size(), 1);
}

void tst_StampSelect::cancelStamp_data()
{
    QTest::addColumn<bool>("currentOnly");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("current, OK") << true << 1024 << QStringLiteral("确定删除当前表格中的图章？");
    QTest::newRow("all, OK") << false << 1024 << QStringLiteral("确定删除当前工程所有表格中的图章？");
    QTest::newRow("current, Cancel") << true << 0 << QStringLiteral("确定删除当前表格中的图章？");
}

void tst_StampSelect::cancelStamp()
{
    QFETCH(bool, currentOnly);
    QFETCH(int, answer);
    QFETCH(QString, question);
    YDKStampSelectDlg dialog(QString(), nullptr, QString(), nullptr);
    (currentOnly ? dialog.currentOnlyButton() : dialog.allTablesButton())->setChecked(true);
    // Shown so that the last check can tell a dialog that closed from one that stayed open after
    // Cancel.
    dialog.show();
    QSignalSpy current(&dialog, &YDKStampSelectDlg::deleteCurTable);
    QSignalSpy all(&dialog, &YDKStampSelectDlg::deleteAllTable);
    QSignalSpy closed(&dialog, &YDKStampSelectDlg::closeDialog);
    YDKMessageBoxScript answers({answer});
    dialog.cancelStamp();
    QCOMPARE(answers.texts(), QStringList {question});
    const bool ok = answer == 1024;
    QCOMPARE(current.size(), ok && currentOnly ? 1 : 0);
    QCOMPARE(all.size(), ok && !currentOnly ? 1 : 0);
    QCOMPARE(closed.size(), ok ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !ok);
}

// The user clicks the "上传图章" text, starts typing the picture's name (the completion list opens),
// opens the picture and saves the preview with one click.
void tst_StampSelect::uploadFromTheCaption()
{
    // This test opens a real preview, which hosts the control; the other tests here do without it.
    CellControl::registerControl();
    CellDocumentBuilder book;
    book.sheet(0, 10, 6);
    const QString table = m_dir->path() + QStringLiteral("/t1.ydk");
    QVERIFY(writeTableFile(book.bytes(), QByteArray("<root/>"), table));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString pictures = m_dir->path() + QStringLiteral("/pictures");
    QVERIFY(QDir().mkpath(pictures));
    QVERIFY(image.save(pictures + QStringLiteral("/seal.bmp"), "BMP"));

    YDKStampSelectDlg dialog(table, nullptr, QStringLiteral("工程"), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));
    QSignalSpy update(&dialog, &YDKStampSelectDlg::updateTable);
    QLabel *caption = nullptr;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        caption = label->text() == QStringLiteral("上传图章") ? label : caption;
    QVERIFY(caption);

    bool listOpened = false;
    int waited = 0;
    int saveClicks = 0;
    // Starts as true, so the check at the end also fails if the preview never appears.
    bool popupOverPreview = true;
    QTimer step;
    step.setInterval(20);
    // The click on the caption blocks in the nested event loops of the file dialog and the
    // preview. This timer keeps firing inside them and plays the user, working out at each tick
    // from the active modal window which step is due.
    connect(&step, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *files = modal ? modal->findChild<QFileDialog *>() : nullptr;
        auto *save = modal ? modal->findChild<QPushButton *>(QStringLiteral("pushButton")) : nullptr;
        if (files) {
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QCompleter *completer = name ? name->completer() : nullptr;
            if (!name || !completer)
                return;
            // First tick in the file dialog: go to the folder and type "se", then return so that
            // the event loop can read the folder and fill the completion list.
            if (name->text().isEmpty()) {
                files->setDirectory(pictures);
                QTest::keyClicks(name, QStringLiteral("se"));
                return;
            }
            // Retries for up to 249 ticks of 20 ms, about 5 seconds. After that the test goes on
            // without the list, and listOpened records the failure.
            if (!completer->popup()->isVisible() && ++waited < 250) {
                completer->complete(); // shows once the folder is read
                return;
            }
            listOpened = completer->popup()->isVisible();
            // The name typed in full and opened while the list is still up.
            QTest::keyClicks(name, QStringLiteral("al.bmp"));
            // accept() is protected in QFileDialog, but as a slot it can be invoked by name.
            QMetaObject::invokeMethod(files, "accept");
        } else if (save && save->text() == QStringLiteral("保存")) {
            // The first time, the old value 0 lets the click through. If the preview is still
            // there at a later tick, the count becomes 2 and the comparison with 1 fails.
            if (saveClicks++ > 0) {
                // The first click was lost: end the preview rather than wait.
                step.stop();
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                modal->close();
                return;
            }
            // Read before the click, because a popup left open would swallow it.
            popupOverPreview = QApplication::activePopupWidget() != nullptr;
            QTest::mouseClick(save, Qt::LeftButton);
        }
    });
    step.start();
    // Returns only once the file dialog and the preview are both closed, so the results are
    // complete afterwards.
    QTest::mouseClick(caption, Qt::LeftButton);
    step.stop();
    QVERIFY(listOpened);
    QVERIFY(!popupOverPreview);
    QCOMPARE(saveClicks, 1);
    // The first click on "保存" placed the stamp.
    QCOMPARE(update.size(), 1);
    // The path passed on must be in the stamp folder, not the "pictures" folder the file was
    // chosen from.
    QCOMPARE(QFileInfo(update.first().at(1).toString()).path(), stampFolder());
}

QTEST_MAIN(tst_StampSelect)
#include "tst_stampselect.moc"
