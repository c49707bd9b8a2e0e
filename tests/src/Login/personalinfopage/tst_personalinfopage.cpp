/*
 * Drives a personal-information page through its public calls and named child widgets, with a
 * scripted service behind it. Data reaches the page two ways: a member record stored in the user
 * manager feeds the labels through loadData(), and a record read from the service fills the inputs
 * when editing starts. Saving sends the inputs, reads the member again and stores the result, so
 * the saving tests script both an edit reply and a fresh read. A new page is built for each test
 * after signing in and destroyed before signing out. Message boxes are caught by a script object
 * that has to exist before the action that raises them.
 */
#include "LumoObserver.h"
#include "MemberPageFixture.h"
#include "TopicSink.h"
#include "YDKMessageBox.h"
#include "YDKPersonalInfoPage.h"
#include "YDKUserManager.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Baseline record that the tests copy and then alter in a few fields, so a changed value here also
// changes expectations further down: the percentages assume these fields are filled, the e-mail is
// the stored one that blank reads fall back to, and the 8 working years are compared as text.
YDKMemberInfo fullMember()
{
    YDKMemberInfo m;
    m.id = QStringLiteral("U42");
    m.nickName = QStringLiteral("小王");
    m.phone = QStringLiteral("13800000000");
    m.email = QStringLiteral("wang@example.com");
    m.areaName = QStringLiteral("江苏省-南京市-鼓楼区");
    m.detailAddress = QStringLiteral("中山路 1 号");
    m.name = QStringLiteral("王小明");
    m.qq = QStringLiteral("10001");
    m.title = QStringLiteral("主管");
    m.duties = QStringLiteral("工程师");
    m.station = QStringLiteral("资料员");
    m.gender = 1;
    m.age = 32;
    m.workingYears = 8;
    return m;
}

// Taken from the fixture instead of being spelled again, so that the calls looked up here are
// filed under the same paths as the fixture's own.
const QString kInfoPath = MemberPageFixture::kInfoPath;
const QString kEditPath = MemberPageFixture::kEditPath;
const QByteArray kFailed = MemberPageFixture::kFailed;
const QByteArray kAccepted = MemberPageFixture::kAccepted;

// Short form for the data tables and scripts; the reply bytes are built at the time of the call,
// so altering the record afterwards does not change a reply already made.
QByteArray infoReply(const YDKMemberInfo &m)
{
    return MemberPageFixture::infoReply(m);
}

} // namespace

// Each data row counts as a test of its own for init() and cleanup(), so no typed text or panel
// state carries over from one row to the next.
class tst_PersonalInfoPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void completeness_data();
    void completeness();
    void viewPanel_data();
    void viewPanel();
    void editFillsInputs_data();
    void editFillsInputs();
    void editReadFails();
    void blankFieldsSendNothing_data();
    void blankFieldsSendNothing();
    void saveOutcomes_data();
    void saveOutcomes();
    void savedValuesAsTyped();
    void reselectKeepsEditPanel();

private:
    // Widgets are looked up by object name, which makes those names part of what the tests fix:
    // renaming one in the page stops the run at the assertion instead of giving a failed
    // comparison.
    template<typename T> T *find(const char *name) const
    {
        T *w = m_page->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    QString text(const char *name) const { return find<QLabel>(name)->text(); }
    // Three widgets have to agree: the edit panel shown, the display panel and the button hidden.
    // isVisible() also needs shown ancestors, so this can hold only once the page's window is
    // shown, as init() does.
    bool inEditMode() const
    {
        return find<QWidget>("widgetEdit")->isVisible() && !find<QWidget>("widgetDisplay")->isVisible()
            && !find<QPushButton>("pushButton")->isVisible();
    }
    // Not simply the negation of inEditMode(): a page that switched just one of the three widgets
    // satisfies neither, so a half-done change of mode fails whichever of the two is checked.
    bool inViewMode() const
    {
        return !find<QWidget>("widgetEdit")->isVisible() && find<QWidget>("widgetDisplay")->isVisible()
            && find<QPushButton>("pushButton")->isVisible();
    }
    // Replies to the member-information reads in turn; the last one repeats.
    void scriptReads(const QList<QByteArray> &replies);
    QList<MemberCall> callsTo(const QString &path) { return m_fixture.callsTo(path); }
    // Opens the edit panel on a record read from the service and checks that this raised no box. A
    // QVERIFY that fails in here leaves just this helper; the failure is recorded, but the calling
    // test goes on.
    void enterEditMode(const YDKMemberInfo &fresh);

    // Started once for the whole run and shared by all tests, which is why init() has to drop the
    // calls recorded so far.
    MemberPageFixture m_fixture;
    std::unique_ptr<YDKPersonalInfoPage> m_page;
};

void tst_PersonalInfoPage::initTestCase()
{
    // If this check fails, Qt Test runs none of the tests, since they all depend on the service
    // double.
    QVERIFY(m_fixture.start());
}

// The recorded calls are cleared first so that counts such as one edit call concern the current
// test alone. Signing in comes before the page is built, so the member is already in the manager
// by the time the page can read it.
void tst_PersonalInfoPage::init()
{
    m_fixture.member().clearCalls();
    MemberPageFixture::signIn(fullMember());
    m_page = std::make_unique<YDKPersonalInfoPage>();
    m_page->show();
    // The visibility checks need a window that is really shown. The wait ends as soon as the
    // window is exposed and gives up after ten seconds, in which case the test itself is not run.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), 10000));
}

void tst_PersonalInfoPage::cleanup()
{
    // The page goes before the sign-out, so it does not outlive the session whose data it shows.
    m_page.reset();
    MemberPageFixture::signOut();
}

void tst_PersonalInfoPage::cleanupTestCase()
{
    m_fixture.finish();
}

void tst_PersonalInfoPage::scriptReads(const QList<QByteArray> &replies)
{
    // The handler outlives this function, so the counter lives on the heap. Sharing it also lets a
    // lambda whose call operator is const advance it, and copies of the handler go on counting
    // together.
    auto turn = std::make_shared<int>(0);
    // The index stops at the last reply: with two replies the calls get 0, 1, 1 and so on, with
    // one they all get 0. The list must hold at least one reply, as an empty one would give index
    // -1.
    m_fixture.member().setHandler(
        kInfoPath, [replies, turn](const MemberCall &) { return replies.at(qMin((*turn)++, replies.size() - 1)); });
}

void tst_PersonalInfoPage::enterEditMode(const YDKMemberInfo &fresh)
{
    // This script stays in force after the panel is open. A test that saves calls scriptReads()
    // again to decide what the read after the edit returns.
    scriptReads({infoReply(fresh)});
    // Created before the call so that a box raised while reading would be recorded.
    YDKMessageBoxScript boxes;
    m_page->editPersonalInfo();
    QVERIFY(boxes.texts().isEmpty());
    QVERIFY(inEditMode());
}

// Read as shares of the total, the rows fit together: the real name is worth 90 - 80 = 10, the
// e-mail and the duties 90 - 82 = 8 each. All seven fields make 90 - 26 = 64, which leaves 38 for
// nickname, phone, address and title.
void tst_PersonalInfoPage::completeness_data()
{
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("basicDone");
    QTest::addColumn<bool>("identityDone");

    QTest::newRow("all filled") << QStringList() << 90 << true << true;
    // Empties just the seven fields the test can clear. Others of the baseline record, such as qq,
    // station and age, stay filled, which is why the figure does not drop to zero.
    QTest::newRow("none filled") << QStringList {"nickName", "phone", "detailAddress", "name", "email", "title",
        "duties"} << 26 << false << false;
    // The real name lowers the percentage but belongs to neither status: both sections still count
    // as done without it.
    QTest::newRow("only the real name missing") << QStringList {"name"} << 80 << true << true;
    // This row and the next separate the two statuses: the same loss of 8 points comes once from
    // the basic section and once from the identity section.
    QTest::newRow("e-mail missing") << QStringList {"email"} << 82 << false << true;
    QTest::newRow("duties missing") << QStringList {"duties"} << 82 << true << false;
}

// Empties the named fields of a full record, stores it and compares the figures and status texts
// the page derives from it.
void tst_PersonalInfoPage::completeness()
{
    QFETCH(QStringList, emptied);
    QFETCH(int, percent);
    QFETCH(bool, basicDone);
    QFETCH(bool, identityDone);

    YDKMemberInfo m = fullMember();
    // Maps the names used in the rows to the fields of the local record. The pointers refer to m
    // itself, so the clearing has to happen before m is handed over. An unknown name would yield a
    // null pointer, so new rows may use just these keys.
    const QHash<QString, QString *> fields {{"nickName", &m.nickName}, {"phone", &m.phone},
        {"detailAddress", &m.detailAddress}, {"name", &m.name}, {"email", &m.email}, {"title", &m.title},
        {"duties", &m.duties}};
    for (const QString &f : emptied)
        fields.value(f)->clear();
    YDKUserManager::instance()->setMemberInfo(m);
    m_page->loadData();
    // Lets posted events, layout requests among them, run before the bubble's position is read.
    QCoreApplication::processEvents();

    QCOMPARE(text("lblPercent"), QString::number(percent) + QLatin1Char('%'));
    // Bar, text and bubble must come from the same figure. The position uses integer division: at
    // 90 percent it is 83 + 198 = 281, at 26 percent 5720 / 100 gives 57 and thus 140.
    QCOMPARE(find<QProgressBar>("progressBar")->value(), percent);
    // The bubble sits over the bar's filled end: 83 + 220 * percent / 100.
    QCOMPARE(find<QWidget>("widgetPercent")->x(), 83 + 220 * percent / 100);
    QCOMPARE(text("lblBasicInfoStatus"), basicDone ? QStringLiteral("已完成填写") : QStringLiteral("未完成填写"));
    QCOMPARE(text("lblIdentityInfoStatus"), identityDone ? QStringLiteral("已完成填写") : QStringLiteral("未完成填写"));
    // The same in all rows, since no row gives the member a portrait.
    QCOMPARE(text("lblPhotoStatus"), QStringLiteral("无头像信息"));
}

// The region shown is the part of the area name before the first dash, or the whole name if there
// is none. Gender 0 selects the male portrait, and the other values tried here, 1 and 7, the
// female one.
void tst_PersonalInfoPage::viewPanel_data()
{
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("areaName");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("portrait");

    // The values must follow the order and types of the columns. Qt Test stores a plain string
    // literal as a QString read as UTF-8, so the literals fit the QString columns without a
    // wrapper.
    QTest::newRow("three-part region, male") << "小王"
                                             << "江苏省-南京市-鼓楼区" << 0 << "小王"
                                             << "江苏省"
                                             << "m_headportrait";
    QTest::newRow("region without dash, female") << "小王"
                                                 << "上海市" << 1 << "小王"
                                                 << "上海市"
                                                 << "w_headportrait";
    // The fallback concerns the heading alone: labelName shows the login name, while labelNickName
    // stays empty.
    QTest::newRow("no nickname shows the login name") << ""
                                                      << "" << 0 << "wangxm"
                                                      << ""
                                                      << "m_headportrait";
    // Also covers a trailing dash, where nothing follows the separator and the part before it is
    // still shown.
    QTest::newRow("unknown gender shows the female portrait") << "小王"
                                                              << "北京市-" << 7 << "小王"
                                                              << "北京市"
                                                              << "w_headportrait";
}

// Stores the altered record, reloads and reads the labels back; the page has to remain in view
// mode throughout.
void tst_PersonalInfoPage::viewPanel()
{
    QFETCH(QString, nickName);
    QFETCH(QString, areaName);
    QFETCH(int, gender);
    QFETCH(QString, shownName);
    QFETCH(QString, region);
    QFETCH(QString, portrait);

    YDKMemberInfo m = fullMember();
    m.nickName = nickName;
    m.areaName = areaName;
    m.gender = gender;
    YDKUserManager::instance()->setMemberInfo(m);
    m_page->loadData();

    QCOMPARE(text("labelName"), shownName);
    QCOMPARE(text("labelNickName"), nickName);
    QCOMPARE(text("labelUserName"), QStringLiteral("wangxm"));
    QCOMPARE(text("labelRegion"), region);
    // The baseline record sets no industry, so this text does not come from the fields filled in
    // fullMember().
    QCOMPARE(text("labelIndustry"), QStringLiteral("建筑工程"));
    QCOMPARE(text("labelPhoneNo"), m.phone);
    QCOMPARE(text("labelMailAddress"), m.email);
    QCOMPARE(text("labelAddress"), m.detailAddress);
    // The portrait is set through the label's style sheet, not as a pixmap, so the test looks for
    // the picture's name in the sheet and prints the sheet if it is not there.
    QVERIFY2(find<QLabel>("label")->styleSheet().contains(portrait), qPrintable(find<QLabel>("label")->styleSheet()));
    QVERIFY(inViewMode());
}

// The record in the manager is the full member, while the one read from the service carries these
// values, so the expected inputs show which of the two was used.
void tst_PersonalInfoPage::editFillsInputs_data()
{
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("freshEmail");
    QTest::addColumn<int>("genderIndex");
    QTest::addColumn<QString>("stationShown");
    QTest::addColumn<QString>("emailShown");

    QTest::newRow("female, known station") << 1 << "测量员"
                                           << "new@example.com" << 1 << "测量员"
                                           << "new@example.com";
    // A gender outside the box's entries gives index -1, meaning nothing is selected; it does not
    // fall back to the first entry.
    QTest::newRow("unknown gender, no selection") << 5 << "资料员"
                                                  << "new@example.com" << -1 << "资料员"
                                                  << "new@example.com";
    // The page is new for each row, so no earlier choice exists and an unknown station ends on the
    // same entry as a blank one.
    QTest::newRow("unknown station keeps the previous choice") << 0 << "监理"
                                                               << "new@example.com" << 0 << "其他"
                                                               << "new@example.com";
    QTest::newRow("blank station chooses 其他") << 0 << ""
                                                << "new@example.com" << 0 << "其他"
                                                << "new@example.com";
    // Two blanks count as no e-mail, so the address of the stored member is put in the input
    // instead.
    QTest::newRow("blank e-mail takes the stored one") << 0 << "资料员"
                                                       << "  " << 0 << "资料员"
                                                       << "wang@example.com";
}

// Nickname, age and the varied fields differ from the stored record, which proves that the inputs
// are filled from the fresh read.
void tst_PersonalInfoPage::editFillsInputs()
{
    QFETCH(int, gender);
    QFETCH(QString, station);
    QFETCH(QString, freshEmail);
    QFETCH(int, genderIndex);
    QFETCH(QString, stationShown);
    QFETCH(QString, emailShown);

    YDKMemberInfo fresh = fullMember();
    fresh.nickName = QStringLiteral("新昵称");
    fresh.gender = gender;
    fresh.station = station;
    fresh.email = freshEmail;
    // Zero is a real value here: the input must show 0 and not stay empty.
    fresh.age = 0;
    enterEditMode(fresh);

    // Opening the panel costs exactly one read, and that read carries the ticket of the session.
    QCOMPARE(callsTo(kInfoPath).size(), 1);
    QCOMPARE(QJsonDocument::fromJson(callsTo(kInfoPath).first().json).object().value("ticket").toString(),
        QStringLiteral("TK"));
    QCOMPARE(find<QLineEdit>("editNickName")->text(), QStringLiteral("新昵称"));
    QCOMPARE(find<QLineEdit>("editQQNumber")->text(), fresh.qq);
    QCOMPARE(find<QLineEdit>("editPhone")->text(), fresh.phone);
    // The phone is shown but cannot be typed over, which is why the test for a missing phone has
    // to supply it through the record.
    QVERIFY(find<QLineEdit>("editPhone")->isReadOnly());
    QCOMPARE(find<QLineEdit>("editEmail")->text(), emailShown);
    QCOMPARE(find<QComboBox>("genderComboBox")->currentIndex(), genderIndex);
    QCOMPARE(find<QLineEdit>("editAge")->text(), QStringLiteral("0"));
    QCOMPARE(find<QLineEdit>("editTitle")->text(), fresh.title);
    QCOMPARE(find<QLineEdit>("editDuties")->text(), fresh.duties);
    QCOMPARE(find<QComboBox>("quartersComboBox")->currentText(), stationShown);
    QCOMPARE(find<QLineEdit>("editWorkYears")->text(), QStringLiteral("8"));
    QCOMPARE(find<QLineEdit>("editDetailAddr")->text(), fresh.detailAddress);
}

// When the read fails there is nothing to edit, so the page reports it in one box and stays in
// view mode.
void tst_PersonalInfoPage::editReadFails()
{
    scriptReads({kFailed});
    YDKMessageBoxScript boxes;
    m_page->editPersonalInfo();
    QCOMPARE(boxes.texts(), QStringList {"网络异常！"});
    // The box is raised without a parent widget.
    QCOMPARE(boxes.shown().first().parent, nullptr);
    QVERIFY(inViewMode());
}

// Both refusals happen in the page, before anything is sent.
void tst_PersonalInfoPage::blankFieldsSendNothing_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("tip");

    QTest::newRow("member without a phone") << ""
                                            << "wang@example.com"
                                            << "手机号码不能为空！";
    QTest::newRow("blank e-mail") << "13800000000"
                                  << "   "
                                  << "邮箱信息不能为空！";
}

// The two blanks arrive by different routes. The phone is read-only and must be empty in the
// fetched record; the e-mail has to be blanked after the panel is open, because a blank fetched
// e-mail would be replaced by the stored one.
void tst_PersonalInfoPage::blankFieldsSendNothing()
{
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, tip);

    YDKMemberInfo fresh = fullMember();
    fresh.phone = phone;
    enterEditMode(fresh);
    find<QLineEdit>("editEmail")->setText(email);
    // Drops the read made on entering edit mode, so that the check below can demand no calls at
    // all instead of looking at a single path.
    m_fixture.member().clearCalls();

    YDKMessageBoxScript boxes;
    QTest::mouseClick(find<QPushButton>("btnModify"), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList {tip});
    QVERIFY(m_fixture.member().calls().isEmpty());
    QVERIFY(inEditMode());
}

// A save has two steps that can fail, the edit call and the read after it. Both failures leave the
// old record in place, the second one even though the service has accepted the edit.
void tst_PersonalInfoPage::saveOutcomes_data()
{
    QTest::addColumn<QByteArray>("editReply");
    QTest::addColumn<QByteArray>("rereadReply");
    QTest::addColumn<QStringList>("tips");
    QTest::addColumn<bool>("saved");

    // The id and nickname differ from the baseline, so the test can tell the re-read record from
    // both the stored one and the unchanged inputs.
    YDKMemberInfo after = fullMember();
    after.id = QStringLiteral("U77");
    after.nickName = QStringLiteral("老王");
    QTest::newRow("refused") << kFailed << infoReply(after) << QStringList {"修改信息失败！"} << false;
    QTest::newRow("re-read fails") << kAccepted << kFailed << QStringList {"网络异常！"} << false;
    QTest::newRow("saved") << kAccepted << infoReply(after) << QStringList() << true;
    after.email.clear();
    QTest::newRow("saved, re-read without e-mail") << kAccepted << infoReply(after) << QStringList() << true;
}

// Nothing is typed here: the new nickname exists only in the re-read reply, so seeing it
// afterwards shows that the page takes over the service's record and not its own inputs.
void tst_PersonalInfoPage::saveOutcomes()
{
    QFETCH(QByteArray, editReply);
    QFETCH(QByteArray, rereadReply);
    QFETCH(QStringList, tips);
    QFETCH(bool, saved);

    TopicSink sink;
    // Subscribed before the save, as the topic is published while the click is being handled.
    subscribeTopic("RefreshNickName", &sink, SLOT(take(QVariantList)));
    enterEditMode(fullMember());
    // Replaces the script used on entering edit mode; from here on a read means the one after the
    // edit.
    scriptReads({rereadReply});
    m_fixture.member().setReply(kEditPath, editReply);

    YDKMessageBoxScript boxes;
    QTest::mouseClick(find<QPushButton>("btnModify"), Qt::LeftButton);
    QCOMPARE(boxes.texts(), tips);
    QCOMPARE(callsTo(kEditPath).size(), 1);

    YDKUserManager *users = YDKUserManager::instance();
    if (!saved) {
        QVERIFY(inEditMode());
        QCOMPARE(users->memberInfo()->nickName, QStringLiteral("小王"));
        // The manager keeps a user id of its own beside the member record's id. Signing in leaves
        // it empty, and a failed save must not fill it.
        QCOMPARE(users->getUserId(), QString());
        QVERIFY(sink.received.isEmpty());
        return;
    }
    QVERIFY(inViewMode());
    // A completed save updates both places: the manager's own id and nickname, and the member
    // record.
    QCOMPARE(users->getUserId(), QStringLiteral("U77"));
    QCOMPARE(users->getNickName(), QStringLiteral("老王"));
    QCOMPARE(users->memberInfo()->id, QStringLiteral("U77"));
    QCOMPARE(users->memberInfo()->nickName, QStringLiteral("老王"));
    // A re-read without an e-mail keeps the one stored before.
    QCOMPARE(users->memberInfo()->email, QStringLiteral("wang@example.com"));
    // Comparing the whole list also shows that the topic was published exactly once, with the
    // nickname as its single argument.
    QCOMPARE(sink.received, QList<QVariantList> {QVariantList {QStringLiteral("老王")}});
    QCOMPARE(text("labelName"), QStringLiteral("老王"));
}

// Checks the edit request itself: escaping, trimming, defaults for empty inputs, value types and
// the order of the keys.
void tst_PersonalInfoPage::savedValuesAsTyped()
{
    YDKMemberInfo fresh = fullMember();
    // Leaves the gender box without a selection, which is sent below as the text -1.
    fresh.gender = 9;
    enterEditMode(fresh);
    scriptReads({infoReply(fullMember())});
    m_fixture.member().setReply(kEditPath, kAccepted);
    // Quotes, backslash and line break must be escaped in JSON; put in raw they would make the
    // request unparsable or change the value.
    const QString nick = QStringLiteral("say \"hi\" \\ back\nslash");
    find<QLineEdit>("editNickName")->setText(nick);
    find<QLineEdit>("editDetailAddr")->setText(QStringLiteral("a\\b \"c\"\n"));
    // The e-mail is trimmed before it is sent, whereas nickname and address go out as typed, line
    // breaks included.
    find<QLineEdit>("editEmail")->setText(QStringLiteral("  new@example.com "));
    // Cleared numeric inputs become zero, but in two forms: the age as text, the working years as
    // a JSON number.
    find<QLineEdit>("editAge")->clear();
    find<QLineEdit>("editWorkYears")->clear();

    YDKMessageBoxScript boxes;
    QTest::mouseClick(find<QPushButton>("btnModify"), Qt::LeftButton);
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(callsTo(kEditPath).size(), 1);
    const QByteArray json = callsTo(kEditPath).first().json;
    // A request that does not parse yields an empty object, so the next check catches bad escaping
    // and prints the raw bytes.
    const QJsonObject sent = QJsonDocument::fromJson(json).object();
    QVERIFY2(!sent.isEmpty(), json.constData());

    QCOMPARE(sent.value("ticket").toString(), QStringLiteral("TK"));
    // The real name stays; the e-mail goes only into its own field.
    QCOMPARE(sent.value("name").toString(), QStringLiteral("王小明"));
    QCOMPARE(sent.value("email").toString(), QStringLiteral("new@example.com"));
    QCOMPARE(sent.value("nickName").toString(), nick);
    QCOMPARE(sent.value("detailAddress").toString(), QStringLiteral("a\\b \"c\"\n"));
    QCOMPARE(sent.value("gender").toString(), QStringLiteral("-1"));
    QCOMPARE(sent.value("age").toString(), QStringLiteral("0"));
    // The default of -1 tells a real zero from a key that is absent or not a number; with
    // toInt()'s own default of 0 they would look the same.
    QCOMPARE(sent.value("workingYears").toInt(-1), 0);
    QVERIFY(sent.value("workingYears").isDouble());
    QCOMPARE(sent.value("station").toString(), QStringLiteral("资料员"));
    QCOMPARE(sent.value("phone").toString(), QStringLiteral("13800000000"));

    // QJsonObject keeps its keys sorted, so the order in which they were sent can be seen only in
    // the raw bytes.
    const QStringList order {"ticket", "name", "gender", "age", "phone", "qq", "email", "title", "duties", "station",
        "nickName", "detailAddress", "workingYears"};
    // Starting at -1 makes the one comparison cover both faults: an absent key gives -1, which is
    // not greater, and a key out of order gives a smaller position.
    int last = -1;
    for (const QString &key : order) {
        // The opening quote keeps name from matching inside nickName, and the pattern expects the
        // colon directly after the closing quote.
        const int at = json.indexOf('"' + key.toUtf8() + "\":");
        QVERIFY2(at > last, qPrintable(key));
        last = at;
    }
}

// A reload while editing may refresh the labels but must not touch the inputs or leave edit mode,
// or the user would lose what has been typed.
void tst_PersonalInfoPage::reselectKeepsEditPanel()
{
    enterEditMode(fullMember());
    find<QLineEdit>("editNickName")->setText(QStringLiteral("正在输入"));
    YDKMemberInfo stored = fullMember();
    stored.nickName = QStringLiteral("别处改的");
    YDKUserManager::instance()->setMemberInfo(stored);

    m_page->loadData();
    QVERIFY(inEditMode());
    QCOMPARE(find<QLineEdit>("editNickName")->text(), QStringLiteral("正在输入"));
    QCOMPARE(text("labelNickName"), QStringLiteral("别处改的"));

    // Cancelling just closes the panel; the typed text stays in the hidden input.
    m_page->cancelEdit();
    QVERIFY(inViewMode());
    QCOMPARE(find<QLineEdit>("editNickName")->text(), QStringLiteral("正在输入"));
}

// Supplies main() with an application object and runs the private slots. The moc output is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_PersonalInfoPage)
#include "tst_personalinfopage.moc"
