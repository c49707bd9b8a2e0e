/*
 * Drives the entry editor through its widgets and checks what a user action leaves behind in the
 * model, in the service's ledger and in the list of calls sent. init gives each test two known
 * positions, an empty model and a view; tests on stored entries then call storedEntry, which adds
 * an entry on the service double and loads a new model from it. A null index pointer opens the
 * editor for a new entry, a given one for editing that row. The topic listener and the closeWidget
 * spies show who is told about the outcome. Refusals are played by replacing the double's reply
 * for one operation.
 */
#include "DocumentStore.h"
#include "LumoObserver.h"
#include "RVNDateTimeEditEx.h"
#include "ServiceDouble.h"
#include "YDKBasicInfo.h"
#include "YDKConstants.h"
#include "YDKInspactFinish.h"
#include "YDKInspactInfo.h"
#include "YDKMaintainInfo.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKServerManager.h"
#include "YDKSpecialCharDlg.h"
#include "YDKSpecialCharPopup.h"
#include "YDKTestAccountEdit.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKTestAccountView.h"
#include "YDKUserManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kApi = QStringLiteral("/api/v2/interface/sytz/");
const QString kConcrete = QStringLiteral("混凝土");
// Read once at start-up and compared with the dates that the editor fills in by itself.
const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");

// Records each message on the subscribed topic, so that tests can check both how many came and
// what they carried. It is a QObject with Q_OBJECT because the subscription names its slot as
// text.
class TopicListener : public QObject
{
    Q_OBJECT
public:
    QList<QVariantList> received;
public slots:
    void onTopic(const QVariantList &values) { received << values; }
};

// Names the calls made since the last clearCalls(), in order, by the part of the path after kApi:
// "/api/v2/interface/sytz/add" becomes "add". Calls to other paths, such as those for positions,
// are left out and do not disturb the comparisons.
QStringList operations(const ServiceDouble &service)
{
    QStringList names;
    for (const DocumentCall &call : const_cast<ServiceDouble &>(service).document().calls()) {
        const QString path = QString::fromUtf8(call.request.path);
        if (path.startsWith(kApi))
            names << path.mid(kApi.size());
    }
    return names;
}

} // namespace

class tst_TestAccountEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newEntryFields_data();
    void newEntryFields();
    void loadRow();
    void writeRow();
    void modes();
    void stepButtonsMarkEntry();
    void dateMinimums();
    void ageOnReenteringCuring();
    void saveNewEntry();
    void saveEditedEntry();
    void copy();
    void deleteEntry_data();
    void deleteEntry();
    void refusedSave_data();
    void refusedSave();
    void refusedCopyAndDelete();
    void specialCharacter();

private:
    // Adds an entry on the service and loads the model from it; returns its row.
    int storedEntry(const QHash<QString, QString> &fields);
    // last() needs a ledger that is not empty. The tests compare the sent operations first, so a
    // save that never reached the service fails there.
    QHash<QString, QString> lastEntry() const { return m_store->ledger().last().fields; }

    // The double lives for the whole run, while init rebuilds the store, the model and the view.
    // Members are destroyed from the last one up, so the double outlasts the rest.
    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKTestAccountModel> m_model;
    std::unique_ptr<YDKTestAccountView> m_view;
    TopicListener m_listener;
};

void tst_TestAccountEdit::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
    // Subscribed once for the run; init only clears what has been received. The text in SLOT must
    // match the signature of onTopic, because the compiler does not check it.
    subscribeTopic("TestAccount/UpdateData", &m_listener, SLOT(onTopic(QVariantList)));
}

void tst_TestAccountEdit::init()
{
    // The position manager is shared by the whole program. Without this, a position registered by
    // one data row of refusedSave would already be known when the next row checks that it is not.
    YDKPositionManager::release();
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_store->installWeather(m_double.weather());
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    for (const QString &name : {QStringLiteral("一层柱"), QStringLiteral("二层梁")}) {
        DocumentStore::Work position;
        position.id = QStringLiteral("pos-") + name;
        position.projectId = project.id;
        position.workPosition = name;
        // This is the word "null" as text, not a null string.
        position.division = position.subDivision = position.breakDown = QStringLiteral("null");
        m_store->addWork(position);
    }
    m_model.reset(new YDKTestAccountModel);
    m_view.reset(new YDKTestAccountView(nullptr, kConcrete));
    // Comes after the model and the view are built, so that requests made during the set-up do not
    // count in a test.
    m_double.document().clearCalls();
    m_listener.received.clear();
}

void tst_TestAccountEdit::cleanup()
{
    // Runs after the test function has returned, when the editors on its stack are destroyed. A
    // count above 0 means that an editor did not sign off, and it would carry over into the next
    // test.
    QCOMPARE(YDKTestAccountModelMgr::instance()->openEditors(), 0);
}

void tst_TestAccountEdit::cleanupTestCase()
{
    YDKPositionManager::release();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

int tst_TestAccountEdit::storedEntry(const QHash<QString, QString> &fields)
{
    QHash<QString, QString> all = fields;
    // The load below asks for this category only, so an entry of another one would not be found. A
    // category given in the fields is overwritten.
    all.insert(QStringLiteral("lb"), kConcrete);
    const QString id = m_store->addLedgerEntry(QStringLiteral("p1"), all);
    // Replaces the model, so an index taken earlier is no longer valid. Callers take their index
    // after this method returns.
    m_model.reset(new YDKTestAccountModel);
    YDKServerManager::instance()->getTestAccountAll(QStringLiteral("p1"), kConcrete, m_model.get());
    // Only what the editor sends later should show up in operations().
    m_double.document().clearCalls();
    // Starts at 1 because row 0 holds the titles. The row is found by record id, so the order in
    // which the service lists its entries does not matter.
    for (int row = 1; row < m_model->rowCount(); ++row) {
        if (m_model->data(m_model->index(row, Check), RecordId).toString() == id)
            return row;
    }
    // An index made with row -1 is invalid, so a test whose entry was not loaded works on no row
    // at all.
    return -1;
}

void tst_TestAccountEdit::newEntryFields_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("firstGrade");
    QTest::newRow("mortar") << "砂浆"
                            << "M2.5";
    QTest::newRow("concrete") << "混凝土"
                              << "C15";
    QTest::newRow("other") << "砖"
                           << "";
}

void tst_TestAccountEdit::newEntryFields()
{
    QFETCH(QString, material);
    QFETCH(QString, firstGrade);
    YDKTestAccountEdit editor("p1", material, nullptr, m_model.get(), m_view.get());
    YDKBasicInfo *basic = editor.basicInfo();
    QCOMPARE(basic->strengthBox()->itemText(0), firstGrade);
    // Ten grades for mortar, fourteen for concrete and none for other materials. In the last case
    // itemText(0) of the empty box is an empty string, so the comparison above holds too.
    QCOMPARE(basic->strengthBox()->count(), firstGrade.isEmpty() ? 0 : material == "砂浆" ? 10 : 14);
    QCOMPARE(basic->categoryField()->text(), material);
    // The category comes from the constructor and cannot be changed in the editor.
    QVERIFY(!basic->categoryField()->isEnabled());
    QCOMPARE(basic->groupsField()->text(), QStringLiteral("1"));
    QCOMPARE(basic->curingBox()->count(), 2);
    QCOMPARE(basic->sizeBox()->itemText(3), QStringLiteral("70.0*70.7*70.7"));
    QCOMPARE(basic->makeDateText(), kToday);
    QCOMPARE(editor.inspactInfo()->checkDateField()->text(), kToday);
    QCOMPARE(editor.inspactFinish()->reportDateField()->text(), kToday);
    QStringList positions;
    for (int i = 0; i < basic->positionBox()->count(); ++i)
        positions << basic->positionBox()->itemText(i);
    // Checks only that the two positions from init are included. On a failure the message prints
    // the whole list.
    QVERIFY2(positions.contains("一层柱") && positions.contains("二层梁"), qPrintable(positions.join(',')));
}

void tst_TestAccountEdit::loadRow()
{
    const QString made = QDate::currentDate().addDays(-10).toString("yyyy-MM-dd");
    const QString before = QDate::currentDate().addDays(-20).toString("yyyy-MM-dd");
    const int row = storedEntry({{"bw", "三层板"}, {"num", "6"}, {"yh", "自然养护"}, {"no", "S-1"},
        {"size", "150*150*150"}, {"strength", "C30"}, {"group", "2"}, {"make_date", made + " 00:00:00"},
        {"temperature", "10,12.5"}, {"check_date", before + " 00:00:00"}, {"is_check", "true"}, {"report_date", ""},
        {"strength_code", "35"}, {"is_qualified", "true"}, {"report_no", "R7"}, {"actStreng", "36"}});
    const QModelIndex index = m_model->index(row, 0);
    YDKTestAccountEdit editor("p1", kConcrete, &index, m_model.get(), m_view.get());
    YDKBasicInfo *basic = editor.basicInfo();
    QCOMPARE(basic->positionText(), QStringLiteral("三层板"));
    QCOMPARE(basic->quantityField()->text(), QStringLiteral("6"));
    QCOMPARE(basic->curingBox()->currentText(), QStringLiteral("自然养护"));
    QCOMPARE(basic->specimenNoField()->text(), QStringLiteral("S-1"));
    QCOMPARE(basic->sizeBox()->currentText(), QStringLiteral("150*150*150"));
    QCOMPARE(basic->strengthBox()->currentText(), QStringLiteral("C30"));
    QCOMPARE(basic->groupsField()->text(), QStringLiteral("2"));
    QCOMPARE(basic->makeDateText(), made);
    // No age is among the stored fields: it is counted from the making date, ten days back.
    QCOMPARE(editor.maintainInfo()->ageField()->text(), QStringLiteral("10"));
    // The stored day list "10,12.5" shows as its sum, 10 + 12.5 = 22.5.
    QCOMPARE(editor.maintainInfo()->temperatureField()->text(), QStringLiteral("22.5"));
    QCOMPARE(editor.inspactInfo()->statusBox()->currentText(), QStringLiteral("已送检"));
    // Sent before it was made: the date-order rule lifts it to the making date.
    QCOMPARE(editor.inspactInfo()->checkDateField()->text(), made);
    // The stored report date is empty, so the field falls back to today.
    QCOMPARE(editor.inspactFinish()->reportDateField()->text(), kToday);
    QCOMPARE(editor.inspactFinish()->conclusionBox()->currentText(), QStringLiteral("合格"));
    QCOMPARE(editor.inspactFinish()->strengthValueField()->text(), QStringLiteral("35"));
    QCOMPARE(editor.inspactFinish()->reportNoField()->text(), QStringLiteral("R7"));
    QCOMPARE(editor.inspactFinish()->actualStrengthField()->text(), QStringLiteral("36"));

    // An empty sending date must also fall back to today, as in a new entry, and not to the making
    // date or a blank.
    const int empty = storedEntry({{"check_date", ""}});
    const QModelIndex emptyIndex = m_model->index(empty, 0);
    YDKTestAccountEdit second("p1", kConcrete, &emptyIndex, m_model.get(), m_view.get());
    QCOMPARE(second.inspactInfo()->checkDateField()->text(), kToday);
}

void tst_TestAccountEdit::writeRow()
{
    // The pages write straight into a model row, so row 1 has to exist first; no save takes place
    // in this test.
    m_model->insertRow(1);
    YDKTestAccountEdit editor("p1", kConcrete, nullptr, m_model.get(), m_view.get());
    YDKBasicInfo *basic = editor.basicInfo();
    basic->positionBox()->setEditText("一层柱");
    basic->quantityField()->setText("3");
    basic->specimenNoField()->setText("N1");
    basic->groupsField()->setText("4");
    // Index 3 counts from C15 and is C30, the grade expected in the stored row below.
    basic->strengthBox()->setCurrentIndex(3);
    basic->writeRow(1);
    editor.maintainInfo()->writeRow(1);
    editor.inspactInfo()->writeRow(1);
    // This page takes its row beforehand and writes it in getData(), while the other three take
    // the row as an argument.
    editor.inspactFinish()->setEditedRow(1);
    editor.inspactFinish()->getData();
    QStringList stored;
    // Relies on the column values running on without gaps from Part to ActualStrength. RawValue
    // reads the stored form, so dates and flags are compared before any conversion for display.
    for (int column = Part; column <= ActualStrength; ++column)
        stored << m_model->data(m_model->index(1, column), RawValue).toString();
    // arg() replaces all three %1 marks with today's date. Two bars side by side stand for a
    // column in which nothing is stored.
    QCOMPARE(stored.join('|'),
        QStringLiteral("一层柱|3|混凝土|标准养护|N1|100*100*100|C30|4|%1|||%1|false|%1||false||").arg(kToday));
    // An empty temperature list is stored as empty text and shown as dashes.
    QCOMPARE(m_model->data(m_model->index(1, AccTemperature)).toString(), QStringLiteral("---"));
}

void tst_TestAccountEdit::modes()
{
    YDKTestAccountEdit fresh("p1", kConcrete, nullptr, m_model.get(), m_view.get());
    // isHidden() is used because the editor is never shown: isVisible() would be false for every
    // button, whatever the mode.
    QVERIFY(fresh.copyButton()->isHidden());
    QVERIFY(fresh.deleteButton()->isHidden());
    QVERIFY(!fresh.speCharButton()->isHidden());
    QCOMPARE(fresh.currentStep(), 0);
    int freshTitles = 0;
    QObject::connect(&fresh, &YDKTestAccountEdit::changeCurPage, [&freshTitles](QString &) { ++freshTitles; });
    fresh.navigationButton(2)->click();
    // Titles are sent out for an edited entry only; a new one changes its page silently.
    QCOMPARE(freshTitles, 0);
    // The special character button belongs to the first page and goes away on step 2.
    QVERIFY(fresh.speCharButton()->isHidden());

    const int row = storedEntry({});
    const QModelIndex index = m_model->index(row, 0);
    // Set before the editor is built, because an edited entry opens on the page the view is at. A
    // new entry starts at step 0.
    m_view->setPage(2);
    QStringList titles;
    // The constructor's own title goes out before anyone could connect; check the page instead.
    YDKTestAccountEdit editor("p1", kConcrete, &index, m_model.get(), m_view.get());
    QCOMPARE(editor.currentStep(), 2);
    QObject::connect(&editor, &YDKTestAccountEdit::changeCurPage, [&titles](QString &title) { titles << title; });
    // The editor stands on step 2, so in this order each click changes the page, and the last one
    // brings it back to 2 to check that title too.
    for (int step : {0, 1, 3, 2})
        editor.navigationButton(step)->click();
    QCOMPARE(titles, (QStringList {"编辑基本信息", "编辑养护信息", "编辑检验完成信息", "编辑送检信息"}));
    QVERIFY(!editor.copyButton()->isHidden());
    QVERIFY(!editor.deleteButton()->isHidden());
}

void tst_TestAccountEdit::stepButtonsMarkEntry()
{
    YDKTestAccountEdit editor("p1", kConcrete, nullptr, m_model.get(), m_view.get());
    editor.navigationButton(2)->click();
    editor.navigationButton(3)->click();
    // Moving with the navigation buttons only changes the page, so the entry is still not sent and
    // not qualified.
    QCOMPARE(editor.inspactInfo()->statusBox()->currentText(), QStringLiteral("未送检"));
    QCOMPARE(editor.inspactFinish()->conclusionBox()->currentText(), QStringLiteral("不合格"));
    // The button on the page itself does two things: it moves one step on and marks the entry as
    // sent. The next one marks it as qualified in the same way.
    editor.maintainInfo()->clickInspact();
    QCOMPARE(editor.currentStep(), 2);
    QCOMPARE(editor.inspactInfo()->statusBox()->currentText(), QStringLiteral("已送检"));
    editor.inspactInfo()->clickInspactOver();
    QCOMPARE(editor.currentStep(), 3);
    QCOMPARE(editor.inspactFinish()->conclusionBox()->currentText(), QStringLiteral("合格"));
}

void tst_TestAccountEdit::dateMinimums()
{
    YDKTestAccountEdit editor("p1", kConcrete, nullptr, m_model.get(), m_view.get());
    const QDate today = QDate::currentDate();
    editor.basicInfo()->makeDateField()->setDate(today.addDays(-5));
    RVNDateTimeEditEx *sending = editor.inspactInfo()->checkDateField();
    // A permitted date goes in first. If the early date after it were simply refused, 3 days back
    // would remain; the expected 5 days back shows that it is lifted to the minimum.
    sending->setDate(today.addDays(-3));
    sending->setDate(today.addDays(-9));
    QCOMPARE(sending->date(), today.addDays(-5));
    RVNDateTimeEditEx *report = editor.inspactFinish()->reportDateField();
    report->setDate(today.addDays(-1));
    report->setDate(today.addDays(-30));
    // Making and sending date are both 5 days back by now, so this minimum holds whichever of them
    // sets it.
    QCOMPARE(report->date(), today.addDays(-5));
}

void tst_TestAccountEdit::ageOnReenteringCuring()
{
    const QString made = QDate::currentDate().addDays(-75).toString("yyyy-MM-dd");
    const int row = storedEntry({{"make_date", made + " 00:00:00"}});
    const QModelIndex index = m_model->index(row, 0);
    m_view->setPage(1);
    YDKTestAccountEdit editor("p1", kConcrete, &index, m_model.get(), m_view.get());
    // On opening, the field shows the age from the model, which stops at 60 although the specimen
    // is 75 days old.
    QCOMPARE(editor.maintainInfo()->ageField()->text(), QStringLiteral("60"));
    editor.navigationButton(0)->click();
    editor.navigationButton(1)->click();
    // Leaving the page and coming back counts the age again from the making date, this time
    // without the limit of 60.
    QCOMPARE(editor.maintainInfo()->ageField()->text(), QStringLiteral("75"));
}

void tst_TestAccountEdit::saveNewEntry()
{
    YDKTestAccountEdit editor("p1", kConcrete, nullptr, m_model.get(), m_view.get());
    QSignalSpy closed(&editor, &YDKTestAccountEdit::closeWidget);
    editor.basicInfo()->positionBox()->setEditText("四层墙");
    editor.basicInfo()->quantityField()->setText("9");
    editor.navigationButton(1)->click();
    editor.maintainInfo()->updateTemp(123);
    editor.okButton()->click();
    // A new entry takes two calls: add creates it on the service, then editInfo sends its fields.
    // The order matters, since editInfo needs an entry to write to.
    QCOMPARE(operations(m_double), (QStringList {"add", "editInfo"}));
    const QHash<QString, QString> entry = lastEntry();
    QCOMPARE(entry.value("bw"), QStringLiteral("四层墙"));
    QCOMPARE(entry.value("num"), QStringLiteral("9"));
    QCOMPARE(entry.value("yh"), QStringLiteral("标准养护"));
    QCOMPARE(entry.value("temperature"), QStringLiteral("123"));
    QCOMPARE(entry.value("is_check"), QStringLiteral("false"));
    // The title row and the one new entry.
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_listener.received, (QList<QVariantList> {{QStringLiteral("0")}}));
    // The typed position was not among the two from init. Saving must register it both in the
    // local position manager and, as checked below, on the service.
    QVERIFY(YDKPositionManager::instance()->hasPosition("四层墙"));
    bool onService = false;
    for (const DocumentStore::Work &work : m_store->works())
        onService |= work.workPosition == "四层墙";
    QVERIFY(onService);
}

void tst_TestAccountEdit::saveEditedEntry()
{
    const int row = storedEntry({{"bw", "一层柱"}, {"num", "1"}});
    const QModelIndex index = m_model->index(row, 0);
    m_view->setPage(0);
    YDKTestAccountEdit editor("p1", kConcrete, &index, m_model.get(), m_view.get());
    editor.basicInfo()->quantityField()->setText("8");
    editor.okButton()->click();
    // No add here: the entry already exists, and a second one would show in the ledger size below.
    QCOMPARE(operations(m_double), QStringList {"editInfo"});
    QCOMPARE(lastEntry().value("num"), QStringLiteral("8"));
    QCOMPARE(m_store->ledger().size(), 1);
}

void tst_TestAccountEdit::copy()
{
    const int row = storedEntry(
        {{"bw", "一层柱"}, {"num", "5"}, {"temperature", "10,12"}, {"is_check", "true"}, {"report_no", "R1"}});
    const QModelIndex index = m_model->index(row, 0);
    YDKTestAccountEdit editor("p1", kConcrete, &index, m_model.get(), m_view.get());
    QSignalSpy closed(&editor, &YDKTestAccountEdit::closeWidget);
    editor.basicInfo()->quantityField()->setText("99"); // on screen only: the copy takes the stored values
    QVERIFY(editor.onCopy());
    QCOMPARE(operations(m_double), (QStringList {"add", "editInfo"}));
    const QHash<QString, QString> copied = lastEntry();
    QCOMPARE(m_store->ledger().size(), 2);
    QCOMPARE(copied.value("bw"), QStringLiteral("一层柱"));
    QCOMPARE(copied.value("num"), QStringLiteral("5"));
    // The day list itself is copied, not the sum 22 that the editor shows.
    QCOMPARE(copied.value("temperature"), QStringLiteral("10,12"));
    QCOMPARE(copied.value("report_no"), QStringLiteral("R1"));
    // The copy goes directly below its original, and its serial number equals its row.
    QCOMPARE(m_model->data(m_model->index(row + 1, Serial)).toInt(), row + 1);
    // The editor stays open on the original, so further changes do not go into the copy.
    QCOMPARE(editor.editedRow(), row);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(m_listener.received.size(), 1);
}

void tst_TestAccountEdit::deleteEntry_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("closes");
    // The row count includes the title row: 1 means that the entry is gone, 2 that it is still
    // there. The first number is the answer that the scripted message box gives.
    QTest::newRow("confirmed") << 1024 << 1 << 1;
    QTest::newRow("declined") << 4194304 << 2 << 0;
}

void tst_TestAccountEdit::deleteEntry()
{
    QFETCH(int, answer);
    QFETCH(int, rows);
    QFETCH(int, closes);
    const int row = storedEntry({{"bw", "一层柱"}});
    const QModelIndex index = m_model->index(row, 0);
    YDKTestAccountEdit editor("p1", kConcrete, &index, m_model.get(), m_view.get());
    QSignalSpy closed(&editor, &YDKTestAccountEdit::closeWidget);
    // Has to exist before onDelete() asks its question, so that the answer is ready.
    YDKMessageBoxScript script({answer});
    QCOMPARE(editor.onDelete(), answer == 1024);
    QCOMPARE(script.texts(), QStringList {"是否删除本条信息?"});
    QCOMPARE(m_model->rowCount(), rows);
    QCOMPARE(m_store->ledger().size(), rows - 1);
    QCOMPARE(closed.count(), closes);
    // The message goes out once for both answers, even when nothing was deleted.
    QCOMPARE(m_listener.received.size(), 1);
}

void tst_TestAccountEdit::refusedSave_data()
{
    QTest::addColumn<bool>("editMode");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("topics");
    // When add is refused, nothing has changed anywhere: no editInfo follows and no message is
    // sent. In the other two rows the model has already been written, so one message goes out
    // despite the failure.
    QTest::newRow("new entry, add refused") << false << "add" << QStringList {"add"} << 0;
    QTest::newRow("new entry, update refused") << false << "editInfo" << QStringList {"add", "editInfo"} << 1;
    QTest::newRow("edited entry, update refused") << true << "editInfo" << QStringList {"editInfo"} << 1;
}

void tst_TestAccountEdit::refusedSave()
{
    QFETCH(bool, editMode);
    QFETCH(QString, refused);
    QFETCH(QStringList, calls);
    QFETCH(int, topics);
    const int row = editMode ? storedEntry({{"bw", "一层柱"}}) : 0;
    // For a new entry this is a title cell and is not handed to the editor.
    const QModelIndex index = m_model->index(row, 0);
    const int rowsBefore = m_model->rowCount();
    const int entriesBefore = m_store->ledger().size();
    YDKTestAccountEdit editor("p1", kConcrete, editMode ? &index : nullptr, m_model.get(), m_view.get());
    QSignalSpy closed(&editor, &YDKTestAccountEdit::closeWidget);
    editor.basicInfo()->positionBox()->setEditText("五层柱");
    // Set after the entry is stored and the editor is built, so that only the save meets the
    // refusal.
    m_double.document().setRawReply(kApi + refused, R"({"state":"300"})");
    YDKMessageBoxScript script({1024});
    editor.okButton()->click();
    QCOMPARE(script.texts(), QStringList {"保存失败"});
    QCOMPARE(operations(m_double), calls);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(m_listener.received.size(), topics);
    QCOMPARE(editor.basicInfo()->positionText(), QStringLiteral("五层柱"));
    // A position is registered only once the save has gone through.
    QVERIFY(!YDKPositionManager::instance()->hasPosition("五层柱"));
    const bool written = refused == "editInfo";
    // Worked out per data row: add refused stays at 1 row, update refused for a new entry goes
    // from 1 to 2, and an edited entry stays at 2.
    QCOMPARE(m_model->rowCount(), rowsBefore + (written && !editMode ? 1 : 0));
    // The last row is the new entry or the single stored one. If add was refused it is the title
    // row, whose text differs, so both sides are false.
    QCOMPARE(m_model->data(m_model->index(m_model->rowCount() - 1, Part)).toString() == "五层柱", written);

    // The retry sends what is still missing and never a second entry.
    m_store->install(m_double.document());
    m_double.document().clearCalls();
    editor.okButton()->click();
    // After a refused editInfo the entry already exists on the service, so only editInfo is sent
    // again. After a refused add both calls are still due.
    QCOMPARE(operations(m_double), refused == "add" ? (QStringList {"add", "editInfo"}) : QStringList {"editInfo"});
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_store->ledger().size(), entriesBefore + (editMode ? 0 : 1));
    QCOMPARE(m_store->ledger().last().fields.value("bw"), QStringLiteral("五层柱"));
}

void tst_TestAccountEdit::refusedCopyAndDelete()
{
    const int row = storedEntry({{"bw", "一层柱"}});
    const QModelIndex index = m_model->index(row, 0);
    YDKTestAccountEdit editor("p1", kConcrete, &index, m_model.get(), m_view.get());
    QSignalSpy closed(&editor, &YDKTestAccountEdit::closeWidget);
    // One answer for each of the four boxes expected: two failed copies, the question before
    // deleting and the failed delete.
    YDKMessageBoxScript script({1024, 1024, 1024, 1024});
    m_double.document().setRawReply(kApi + "add", R"({"state":"300"})");
    QVERIFY(!editor.onCopy());
    // Lets add succeed again, so that the second copy gets as far as editInfo and fails there.
    m_store->install(m_double.document());
    m_double.document().setRawReply(kApi + "editInfo", R"({"state":"300"})");
    QVERIFY(!editor.onCopy());
    m_double.document().setRawReply(kApi + "delInfo", R"({"state":"300"})");
    QVERIFY(!editor.onDelete());
    QCOMPARE(script.texts(), (QStringList {"复制失败", "复制失败", "是否删除本条信息?", "删除失败"}));
    QCOMPARE(m_model->data(m_model->index(row, Part)).toString(), QStringLiteral("一层柱"));
    QCOMPARE(closed.count(), 0);
    // Three refused actions still lead to three messages.
    QCOMPARE(m_listener.received.size(), 3);
}

void tst_TestAccountEdit::specialCharacter()
{
    QWidget host;
    // The host owns the editor and destroys it at the end of the test, before cleanup counts the
    // open editors.
    YDKTestAccountEdit *editor = new YDKTestAccountEdit("p1", kConcrete, nullptr, m_model.get(), m_view.get(), &host);
    host.show();
    editor->basicInfo()->positionBox()->setEditText("柱");
    editor->speCharButton()->click();
    YDKSpecialCharPopup *popup = editor->speCharPopup();
    QVERIFY(popup && popup->isOpen());
    auto *picker = popup->frame()->findChild<YDKSpecialCharDlg *>();
    QVERIFY(picker);
    // Emitting the picker's signal takes the place of a click on a character.
    emit picker->speChar(QStringLiteral("Φ"));
    QCOMPARE(editor->basicInfo()->positionText(), QStringLiteral("柱Φ"));
    popup->close();
    editor->speCharButton()->click();
    // The second click opens the same popup again instead of building another.
    QCOMPARE(editor->speCharPopup(), popup);
    QVERIFY(popup->isOpen());
    popup->close();
}

// The moc include below also covers TopicListener, which is defined in this .cpp file as well.
QTEST_MAIN(tst_TestAccountEdit)
#include "tst_testaccountedit.moc"
