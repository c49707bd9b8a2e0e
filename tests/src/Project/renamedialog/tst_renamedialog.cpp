/*
 * Drives YDKRenameDlg against an in-process service double and checks how a chosen position
 * changes the name, what gets saved, what the buttons emit and how the special character picker
 * comes and goes. The service starts once and its address goes into an environment variable before
 * a dialog is built. Tests that need positions seed a new store through registerPositions, build a
 * dialog, call it directly and read the outcome from its widgets, from signal spies or from the
 * store. The service, the store and the seeded count are shared by the tests, so the position
 * registry is released after each one.
 */
#include "DocumentStore.h"
#include "RVNCustomLineEdit.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKProjectRecords.h"
#include "YDKRenameDlg.h"
#include "YDKServerManager.h"
#include "YDKSpecialCharDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

ServiceDouble *s_service = nullptr;
std::unique_ptr<DocumentStore> s_store;
// Number of works seeded by registerPositions; works from this index on were saved by a dialog.
int s_listed = 0;

// The service lists these standalone positions for project "p1"; the registry starts afresh.
void registerPositions(const QStringList &names)
{
    YDKPositionManager::release();
    // Replacing the store drops whatever an earlier test or data row saved, so the new one has to
    // be installed on the service again.
    s_store.reset(new DocumentStore);
    s_store->install(s_service->document());
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    s_store->addProject(project);
    for (const QString &name : names) {
        DocumentStore::Work position;
        // The count grows with each added work, so the ids run pos-0, pos-1 and so on without
        // repeats.
        position.id = QStringLiteral("pos-") + QString::number(s_store->works().size());
        position.projectId = project.id;
        position.workPosition = name;
        // These fields hold the four-letter text "null", not a null QString.
        position.division = position.subDivision = position.breakDown = QStringLiteral("null");
        s_store->addWork(position);
    }
    s_listed = names.size();
}

// "<project>/<name>" of every position saved since registerPositions.
QStringList created()
{
    QStringList out;
    // With two seeded positions the loop starts at index 2, so it relies on the store keeping
    // works in the order they were added.
    for (int i = s_listed; i < s_store->works().size(); ++i)
        out << s_store->works().at(i).projectId + QLatin1Char('/') + s_store->works().at(i).workPosition;
    return out;
}

QStringList chooserItems(const YDKPosComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class tst_RenameDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void positionAtTheEnd_data();
    void positionAtTheEnd();
    void newPositionRegistered();
    void withoutRegistryList();
    void confirm_data();
    void confirm();
    void cancel();
    void specialCharacterTarget();
    void pickerDisablesButton();
    void closingWithPickerOpen();
    void layoutWithAndWithoutPositions();
};

void tst_RenameDialog::initTestCase()
{
    s_service = new ServiceDouble;
    QVERIFY(s_service->start());
    // The address can only be read once the service has started, and it must be set before the
    // first dialog asks for positions.
    qputenv(
        serviceUrlVariable(YDKService::Document).toLatin1().constData(), s_service->document().baseUrl().toLatin1());
}

void tst_RenameDialog::cleanupTestCase()
{
    // Teardown runs against the setup order: the singletons that use the service go first, then
    // the store installed on it, then the service itself.
    YDKPositionManager::release();
    YDKServerManager::releaseInstance();
    s_store.reset();
    delete s_service;
}

void tst_RenameDialog::cleanup()
{
    // Runs after every test and every data row, so positions listed for one dialog do not carry
    // over to the next.
    YDKPositionManager::release();
}

// Each row gives the listed positions, the starting name, the chosen position and the expected
// name. A listed position that ends the name is cut off before the choice is appended; otherwise
// the choice is simply appended.
void tst_RenameDialog::positionAtTheEnd_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("result");
    QTest::newRow("ending position replaced") << QStringList {"P1", "P2"} << "BP1"
                                              << "P2"
                                              << "BP2";
    QTest::newRow("no position ends the name") << QStringList {"P1", "P2"} << "B"
                                               << "P2"
                                               << "BP2";
    // Both XY and Y end BXY. The later entry, Y, wins, so only one character is cut: BX plus Z
    // gives BXZ.
    QTest::newRow("later position in the list decides") << QStringList {"XY", "Y"} << "BXY"
                                                        << "Z"
                                                        << "BXZ";
    // With the order reversed XY is the later match, so two characters go and B plus Z gives BZ.
    QTest::newRow("earlier list position would replace more") << QStringList {"Y", "XY"} << "BXY"
                                                              << "Z"
                                                              << "BZ";
    QTest::newRow("position inside the name is kept") << QStringList {"P1", "P2"} << "P1B"
                                                      << "P2"
                                                      << "P1BP2";
    // 1层 occurs twice, and only the occurrence at the end is cut: 1层表 stays and 2层 follows it.
    QTest::newRow("last occurrence must end the name") << QStringList {"1层"} << "1层表1层"
                                                       << "2层"
                                                       << "1层表2层";
    // Any string ends with the empty string, so an empty entry needs care. P1 does not end B, so
    // nothing is cut and the result is BP1.
    QTest::newRow("empty registered name never matches") << QStringList {"", "P1"} << "B"
                                                         << "P1"
                                                         << "BP1";
}

void tst_RenameDialog::positionAtTheEnd()
{
    QFETCH(QStringList, registered);
    QFETCH(QString, name);
    QFETCH(QString, choice);
    QFETCH(QString, result);
    registerPositions(registered);
    YDKRenameDlg dialog(name, QStringLiteral("p1"), true);
    dialog.setEditText(choice);
    QCOMPARE(dialog.nameEdit()->text(), result);
    // A choice the project does not list yet is registered first.
    QCOMPARE(created().isEmpty(), registered.contains(choice));
}

void tst_RenameDialog::newPositionRegistered()
{
    registerPositions({"1层", "2层"});
    YDKRenameDlg dialog(QStringLiteral("钢筋隐蔽1层"), QStringLiteral("p1"), true);
    YDKPosComboBox *chooser = dialog.positionChooser();
    QVERIFY(chooser);
    QCOMPARE(chooserItems(chooser), QStringList({"1层", "2层"}));

    // Typed into the chooser and confirmed with Return.
    chooser->setFocus();
    // The chooser holds the text with blanks around it while the call below passes it trimmed;
    // afterwards the chooser must show the trimmed form.
    chooser->lineEdit()->setText(QStringLiteral(" 3层 "));
    dialog.setEditText(QStringLiteral("3层"));
    QCOMPARE(created(), QStringList({"p1/3层"}));
    QCOMPARE(chooserItems(chooser), QStringList({"1层", "2层", "3层"}));
    QCOMPARE(chooser->currentText(), QStringLiteral("3层"));
    QCOMPARE(dialog.positions(), QStringList({"1层", "2层", "3层"}));
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("钢筋隐蔽3层"));

    // A listed position is not registered again.
    dialog.setEditText(QStringLiteral("2层"));
    // The count stays at 1, which is the earlier 3层. The name now ends in 3层, so getting 钢筋隐蔽2层
    // also proves that the newly registered position joined the list used for matching; otherwise
    // 2层 would have been appended after 3层.
    QCOMPARE(created().size(), 1);
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("钢筋隐蔽2层"));
}

void tst_RenameDialog::withoutRegistryList()
{
    registerPositions({});
    s_store.reset(new DocumentStore); // the project is unknown: the registry gets no list
    s_store->install(s_service->document());
    // Passing false builds the dialog without a chooser, and setEditText has to cope with the null
    // pointer.
    YDKRenameDlg dialog(QStringLiteral("表"), QStringLiteral("p1"), false);
    QVERIFY(!dialog.positionChooser());
    dialog.setEditText(QStringLiteral("1层"));
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("表1层"));
    // The list holds one empty string rather than being empty, which is why matching must put up
    // with empty entries.
    QCOMPARE(dialog.positions(), QStringList({""}));
}

void tst_RenameDialog::confirm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("name") << "基础验收" << QStringList {"基础验收"} << QStringList();
    // Only a truly empty name is refused; two blanks pass through untrimmed.
    QTest::newRow("blanks only are accepted unchanged") << "  " << QStringList {"  "} << QStringList();
    QTest::newRow("empty") << "" << QStringList() << QStringList {"内容为空,请重新输入！"};
}

void tst_RenameDialog::confirm()
{
    QFETCH(QString, name);
    QFETCH(QStringList, emitted);
    QFETCH(QStringList, messages);
    YDKRenameDlg dialog(QStringLiteral("旧名"), QStringLiteral("p1"), false);
    QSignalSpy renamed(&dialog, &YDKRenameDlg::reName);
    QSignalSpy closed(&dialog, &YDKRenameDlg::closeWidget);
    // The script has to be in place before the click, because the message box for an empty name
    // opens during it.
    YDKMessageBoxScript script({1024});
    dialog.nameEdit()->setText(name);
    dialog.okButton()->click();
    QStringList names;
    for (const QList<QVariant> &args : renamed)
        names << args.at(0).toString();
    QCOMPARE(names, emitted);
    // closeWidget accompanies each reName, so a refused name emits neither and the dialog stays
    // open for another try.
    QCOMPARE(closed.count(), emitted.size());
    QCOMPARE(script.texts(), messages);
    // Rows without a message leave the shown list empty, and first() must not be called on an
    // empty list.
    if (!messages.isEmpty())
        QCOMPARE(script.shown().first().parent, &dialog);
}

void tst_RenameDialog::cancel()
{
    YDKRenameDlg dialog(QStringLiteral("旧名"), QStringLiteral("p1"), false);
    QSignalSpy renamed(&dialog, &YDKRenameDlg::reName);
    QSignalSpy closed(&dialog, &YDKRenameDlg::closeWidget);
    dialog.cancelButton()->click();
    QCOMPARE(renamed.count(), 0);
    QCOMPARE(closed.count(), 1);
}

void tst_RenameDialog::specialCharacterTarget()
{
    registerPositions({"1层"});
    YDKRenameDlg dialog(QStringLiteral("表"), QStringLiteral("p1"), true);
    YDKPosComboBox *chooser = dialog.positionChooser();
    dialog.show();
    // Focus changes only take effect in a window that is on screen, and they arrive through the
    // event loop, hence the polling checks below.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));

    chooser->setCurrentText(QStringLiteral("AB"));
    chooser->setFocus();
    // Target 1 is the chooser and 0 the name field; it decides where insertSpeChar puts its text.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.editTarget(), 1, 10000);
    QCOMPARE(chooser->cursorPos(), 2);
    // Cursor 1 lies between A and B, so the insertion gives A①B and moves the cursor to 2, just
    // past the new character.
    chooser->setCursorPos(1);
    dialog.insertSpeChar(QStringLiteral("①"));
    QCOMPARE(chooser->currentText(), QStringLiteral("A①B"));
    QCOMPARE(chooser->cursorPos(), 2);
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("表"));

    dialog.nameEdit()->setFocus();
    dialog.nameEdit()->setCursorPosition(0);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), dialog.nameEdit(), 10000);
    dialog.okButton()->setFocus(); // leaving the name field, edited or not
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), dialog.okButton(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.editTarget(), 0, 10000);
    // The cursor was set to 0 earlier, yet the character is expected after 表, at the end of the
    // name.
    dialog.insertSpeChar(QStringLiteral("℃"));
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("表℃"));
}

void tst_RenameDialog::pickerDisablesButton()
{
    YDKRenameDlg dialog(QStringLiteral("表"), QStringLiteral("p1"), false);
    dialog.show();
    dialog.showSpeChar();
    QVERIFY(!dialog.specialCharButton()->isEnabled());
    // The picker is a descendant of the dialog although it sits in a top-level window of its own,
    // which window() returns.
    auto *picker = dialog.findChild<YDKSpecialCharDlg *>();
    QVERIFY(picker);
    auto *frame = qobject_cast<YDKDialog *>(picker->window());
    QVERIFY(frame);
    QVERIFY(frame->windowFlags().testFlag(Qt::Tool));
    emit picker->speChar(QStringLiteral("Ω"));
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("表Ω"));
    // Taken before close(), since the frame deletes itself; the wait lets that happen, and only
    // then is the button expected to be enabled again.
    QPointer<YDKDialog> guard(frame);
    frame->close();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    QVERIFY(dialog.specialCharButton()->isEnabled());
}

void tst_RenameDialog::closingWithPickerOpen()
{
    // The picker re-enables the dialog's button as it goes; the dialog must still be whole then.
    auto *dialog = new YDKRenameDlg(QStringLiteral("表"), QStringLiteral("p1"), false);
    dialog->show();
    dialog->showSpeChar();
    // QPointer turns null when its object is destroyed, so the last check never touches freed
    // memory.
    QPointer<YDKSpecialCharDlg> picker(dialog->findChild<YDKSpecialCharDlg *>());
    QVERIFY(picker);
    delete dialog;
    QVERIFY(picker.isNull());
}

void tst_RenameDialog::layoutWithAndWithoutPositions()
{
    registerPositions({"1层"});
    YDKRenameDlg with(QStringLiteral("表"), QStringLiteral("p1"), true);
    QCOMPARE(with.size(), QSize(670, 210));
    QCOMPARE(with.positionChooser()->size(), QSize(190, 30));
    QCOMPARE(with.positionChooser()->lineEdit()->placeholderText(), QStringLiteral("请选择..."));
    QCOMPARE(with.nameEdit()->size(), QSize(216, 30));
    // The whole name starts out selected, so typing replaces it.
    QCOMPARE(with.nameEdit()->selectedText(), QStringLiteral("表"));
    QCOMPARE(with.specialCharButton()->size(), QSize(90, 30));
    QCOMPARE(with.specialCharButton()->text(), QStringLiteral("特殊字符"));
}

// The Q_OBJECT class is declared in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(tst_RenameDialog)
#include "tst_renamedialog.moc"
