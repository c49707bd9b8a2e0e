/*
 * Checks the warning dialog and the settings pop-up on their own, without the ledger window. The
 * dialog tests fill a dialog directly and look at its labels and at how it closes. The pop-up
 * tests follow a radio click into the settings file and on to the manager's warning count, then
 * watch the timer by which the pop-up closes itself. The settings file and the manager are shared
 * by the tests, so cleanup() clears both, and a test that needs settings calls manager()->init()
 * before it creates the pop-up.
 */
#include "YDKSetWidget.h"
#include "YDKSytConfig.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKWarringDialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

namespace {

// Also the prefix of the keys in the settings file, as in p1/arr_spacetime.
const QString kProject = QStringLiteral("p1");

YDKTestAccountModelMgr *manager()
{
    return YDKTestAccountModelMgr::instance();
}

// Texts come in the order findChildren() delivers the radios, and the expected lists rely on it:
// days first, then degrees. Two radios can be checked at once, one for each setting.
QStringList checkedRadios(const QWidget *widget)
{
    QStringList texts;
    for (const QRadioButton *radio : widget->findChildren<QRadioButton *>()) {
        if (radio->isChecked())
            texts << radio->text();
    }
    return texts;
}

// Finds a radio by its exact text. The result is null when no radio has it, so the caller checks
// before clicking.
QRadioButton *radio(const QWidget *widget, const QString &text)
{
    for (QRadioButton *radio : widget->findChildren<QRadioButton *>()) {
        if (radio->text() == text)
            return radio;
    }
    return nullptr;
}

// The value as the file holds it, read afresh.
QVariant fileValue(const QString &key)
{
    QSettings settings(YDKSytConfig::filePath(), QSettings::IniFormat);
    settings.setIniCodec(QTextCodec::codecForName("GBK"));
    // A missing key gives an invalid QVariant, whose toInt() is 0. No expected value is 0, so a
    // key that was never written cannot pass.
    return settings.value(key);
}

} // namespace

class tst_LedgerWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void warningLines_data();
    void warningLines();
    void warningCount();
    void warningDialogOnlyHides_data();
    void warningDialogOnlyHides();

    void initialRadios_data();
    void initialRadios();
    void radioWritesAndReevaluates_data();
    void radioWritesAndReevaluates();
    void radiosWithoutSettings();
    void closesWhenNoLongerActive();
    void staysUntilItWasActive();
};

// Turns the QStandardPaths locations to test directories. This has to come before init(), which
// already deletes the settings file.
void tst_LedgerWindows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Removes what an aborted run may have left behind. A missing file only makes remove() return
// false, which does not matter here.
void tst_LedgerWindows::init()
{
    QFile::remove(YDKSytConfig::filePath());
}

// Releasing the manager matters as much as removing the file: the row without settings in
// initialRadios() comes after rows that called init(), and it expects a pop-up that finds no
// settings.
void tst_LedgerWindows::cleanup()
{
    manager()->release();
    QFile::remove(YDKSytConfig::filePath());
}

// The flags name temperature before age, but the dialog lists age before temperature within each
// material. Both headings stay even when no flag is set.
void tst_LedgerWindows::warningLines_data()
{
    QTest::addColumn<QList<bool>>("flags"); // concrete temperature, concrete age, mortar temperature, mortar age
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("concrete temperature, mortar age")
        << QList<bool>({true, false, false, true})
        << QStringList({" 混凝土", "   混凝土温度即将达到告警", " 砂浆", "   砂浆龄期即将达到告警"});
    QTest::newRow("none") << QList<bool>({false, false, false, false}) << QStringList({" 混凝土", " 砂浆"});
    QTest::newRow("all") << QList<bool>({true, true, true, true})
                         << QStringList({" 混凝土", "   混凝土龄期即将达到告警", "   混凝土温度即将达到告警", " 砂浆",
                                "   砂浆龄期即将达到告警", "   砂浆温度即将达到告警"});
}

void tst_LedgerWindows::warningLines()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QStringList, shown);
    YDKWarringDialog dialog;
    dialog.setLines(flags[0], flags[1], flags[2], flags[3]);
    QStringList visible;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        // isVisibleTo() answers for a dialog that was never shown. The leading space picks
        // headings (one space) and warning lines (three spaces) and drops the other labels.
        if (label->isVisibleTo(&dialog) && label->text().startsWith(QLatin1Char(' ')))
            visible << label->text();
    }
    QCOMPARE(visible, shown);
    // The width is the same for every row of data, however many lines are visible.
    QCOMPARE(dialog.width(), 254);
}

void tst_LedgerWindows::warningCount()
{
    YDKWarringDialog dialog;
    dialog.setCount(3);
    QStringList texts;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    // The label holds rich text, so the comparison includes the markup around the number.
    QVERIFY(texts.contains(QStringLiteral("<b><font size =4 color=\"#FF0000\">共3条告警</font></b>")));
    QVERIFY(texts.contains(QStringLiteral("试验台账告警")));
}

void tst_LedgerWindows::warningDialogOnlyHides_data()
{
    QTest::addColumn<bool>("useOk");
    QTest::addColumn<int>("result");
    QTest::newRow("确定") << true << int(QDialog::Accepted);
    QTest::newRow("close button") << false << int(QDialog::Rejected);
}

// Both ways of closing must hide the dialog with their own result code and leave the object alive.
void tst_LedgerWindows::warningDialogOnlyHides()
{
    QFETCH(bool, useOk);
    QFETCH(int, result);
    // QPointer turns null when the dialog is deleted, which lets the check near the end notice a
    // dialog that deleted itself.
    QPointer<YDKWarringDialog> dialog = new YDKWarringDialog;
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, 10000));
    QPushButton *button = nullptr;
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        // Takes the button with the confirming text if useOk is true, otherwise one with a
        // different text. If several match, the last one wins.
        if ((candidate->text() == QStringLiteral("确定")) == useOk)
            button = candidate;
    }
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialog->result(), result);
    QVERIFY(!dialog->isVisible());
    // A deletion requested with deleteLater() would still be pending here. Forcing it now makes
    // such a dialog vanish before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    delete dialog;
}

// A 0 means that the value is not stored. Missing values and values without a radio of their own,
// such as 7 days and 40 degrees, fall back to 1 day and 10 degrees; without a settings object
// nothing is checked.
void tst_LedgerWindows::initialRadios_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("3 days, 30 degrees") << true << 3 << 30 << QStringList({"提前3天提醒", "提前30度提醒"});
    QTest::newRow("2 days, 50 degrees") << true << 2 << 50 << QStringList({"提前2天提醒", "提前50度提醒"});
    QTest::newRow("nothing chosen yet") << true << 0 << 0 << QStringList({"提前1天提醒", "提前10度提醒"});
    QTest::newRow("values no radio offers") << true << 7 << 40 << QStringList({"提前1天提醒", "提前10度提醒"});
    QTest::newRow("no settings object") << false << 0 << 0 << QStringList();
}

void tst_LedgerWindows::initialRadios()
{
    QFETCH(bool, withSettings);
    QFETCH(int, days);
    QFETCH(int, degrees);
    QFETCH(QStringList, checked);
    if (withSettings) {
        // Written by an earlier run of the program.
        YDKSytConfig earlier(kProject);
        // Zero is skipped rather than written, so the row with two zeros leaves no file behind.
        if (days)
            earlier.setArrSpaceTime(days);
        if (degrees)
            earlier.setTempSpaceTime(degrees);
        // Follows the writing, so the values are there when the manager takes up the project.
        manager()->init(kProject);
    }
    QPointer<YDKSetWidget> popup = new YDKSetWidget;
    QCOMPARE(checkedRadios(popup), checked);
    QCOMPARE(popup->objectName(), QStringLiteral("SYT_SETTING"));
    delete popup;
    // Looking changes nothing: a project without settings keeps none.
    QCOMPARE(QFile::exists(YDKSytConfig::filePath()), days || degrees);
}

// The entry of 58 days warns with 2 or 3 days of notice but not with 1; its 585 degrees warn with
// 30 or 50 but not with 10. Each row changes one setting, and the other keeps a default that adds
// no warning.
void tst_LedgerWindows::radioWritesAndReevaluates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("warnings"); // for an entry made 58 days ago with 585 degrees
    QTest::newRow("提前3天提醒") << "提前3天提醒"
                                 << "arr_spacetime" << 3 << 1;
    QTest::newRow("提前2天提醒") << "提前2天提醒"
                                 << "arr_spacetime" << 2 << 1;
    QTest::newRow("提前1天提醒") << "提前1天提醒"
                                 << "arr_spacetime" << 1 << 0;
    QTest::newRow("提前50度提醒") << "提前50度提醒"
                                  << "temp_spacetime" << 50 << 1;
    QTest::newRow("提前30度提醒") << "提前30度提醒"
                                  << "temp_spacetime" << 30 << 1;
    QTest::newRow("提前10度提醒") << "提前10度提醒"
                                  << "temp_spacetime" << 10 << 0;
}

void tst_LedgerWindows::radioWritesAndReevaluates()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(int, warnings);
    // The pop-up needs the settings object that init() provides; without it a click writes
    // nothing, as radiosWithoutSettings() shows.
    manager()->init(kProject);
    YDKTestAccountModel *concrete = manager()->modelOf(QStringLiteral("混凝土"));
    // The entry goes to row 1, and both values below are set on that same row.
    concrete->insertRow(1);
    const QDate made = QDate::currentDate().addDays(-58);
    concrete->setData(concrete->index(1, MakeDate), made.toString(QStringLiteral("yyyy-MM-dd")), RawEdit);
    concrete->setData(concrete->index(1, AccTemperature), QStringLiteral("585"), TemperatureList);

    QPointer<YDKSetWidget> popup = new YDKSetWidget;
    QRadioButton *button = radio(popup, text);
    QVERIFY(button);
    // A click that does not change the check still writes (the radio was checked already).
    button->click();
    QCOMPARE(fileValue(kProject + '/' + key).toInt(), value);
    QCOMPARE(checkedRadios(popup).count(text), 1);
    QCOMPARE(manager()->warningCount(), warnings);
    // An age row raises one property and a temperature row the other, so either of them has to
    // agree with the count.
    QCOMPARE(concrete->property("arr_Warring").toBool() || concrete->property("temp_Warring").toBool(), warnings > 0);
    // A dialog shown would be the one the manager remembers.
    QVERIFY(!manager()->warningDialog());
    delete popup;

    // The value stays after the pop-up and is what the project reads next time.
    QCOMPARE(YDKSytConfig(kProject).arrSpaceTime() + YDKSytConfig(kProject).tempSpaceTime(), value);
    QVERIFY(QFile(YDKSytConfig::filePath()).open(QIODevice::ReadOnly));
}

// init() is not called here. Clicking every radio must then be harmless and must not create a
// settings file.
void tst_LedgerWindows::radiosWithoutSettings()
{
    QPointer<YDKSetWidget> popup = new YDKSetWidget;
    for (QRadioButton *button : popup->findChildren<QRadioButton *>())
        button->click();
    QVERIFY(!QFile::exists(YDKSytConfig::filePath()));
    delete popup;
}

void tst_LedgerWindows::closesWhenNoLongerActive()
{
    // A second window that can take the activation away from the pop-up.
    QWidget other;
    other.resize(200, 100);
    other.show();
    QPointer<YDKSetWidget> popup = new YDKSetWidget;
    popup->show();
    popup->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(popup, 10000));
    // Only direct children are searched, so a timer deeper inside a child widget would not be
    // mistaken for the pop-up's own.
    const QList<QTimer *> timers = popup->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    QTimer *checks = timers.first();
    QVERIFY(checks->isActive());
    QVERIFY(checks->interval() <= 100);
    // Stays while it is the active window: three of its checks ran (the spy sees each after the
    // popup's own slot) and it is still there.
    QSignalSpy whileActive(checks, &QTimer::timeout);
    // Also ends when the pop-up is gone, so a premature close fails at the next line instead of
    // using up the whole timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!popup || whileActive.count() >= 3, 10000);
    QVERIFY(popup && popup->isVisible());

    // Gone at the first check once it is no longer active, and the checks come often: counted
    // rather than timed, so a busy machine that delays the checks does not fail it.
    // Only the checks that find it inactive count: on a busy machine one may come while the
    // other window's activation is still on its way.
    int checked = 0;
    // Connected after the pop-up's own slot and therefore run after it. The null test comes first
    // because the pop-up may already be deleted.
    connect(checks, &QTimer::timeout, [&checked, &popup] {
        if (popup && !popup->isActiveWindow())
            ++checked;
    });
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 10000);
    // The check that closes the pop-up is itself counted, since the object still exists at that
    // moment. A count of 2 would mean that it survived one inactive check.
    QCOMPARE(checked, 1);
}

// Its checks run from construction on; on a busy machine several come before it is shown and
// activated. Each finds it not yet active, and it stays for the user.
void tst_LedgerWindows::staysUntilItWasActive()
{
    QWidget other;
    other.resize(200, 100);
    other.show();
    // The other window holds the activation, so the checks counted below find the pop-up inactive.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other, 10000));
    QPointer<YDKSetWidget> popup = new YDKSetWidget;
    const QList<QTimer *> timers = popup->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    QSignalSpy checks(timers.first(), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(checks.count() >= 3, 10000);
    // Three checks have passed without the pop-up ever being active, and none of them may have
    // closed it.
    QVERIFY(popup);

    popup->show();
    popup->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(popup, 10000));
    // Now the pop-up has been active once, so the same inactive state that it survived above must
    // close it.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 10000);
}

// The tests show and activate real widgets, so they need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(tst_LedgerWindows)
#include "tst_ledgerwindows.moc"
