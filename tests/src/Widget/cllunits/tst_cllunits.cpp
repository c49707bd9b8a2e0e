// Unit and signature cells of the document controller against the service double's demo
// project: companies filled at load, typed names bound to companies and contacts, and new
// names registered as companies or contacts of the project.
#include "CellControl.h"
#include "CellDocument.h"
#include "DemoLibrary.h"
#include "DocumentStore.h"
#include "LotWithSampling.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKConclusionOptions.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKPositionManager.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"
#include "YDKUserManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// YDK_TEMPLATE_DIR has to expand to a string literal, since QStringLiteral builds its data from a
// literal at compile time.
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QString kFirstBuilder = QStringLiteral("北京示范建工集团有限公司");
const QString kSecondBuilder = QStringLiteral("北京示范第二建设有限公司");

// The elements go into the XML unescaped, so callers pass well-formed markup and escape special
// characters in values themselves. An empty string gives a configuration without filling rules,
// which is enough for a test that looks only at keys. The bytes are UTF-8 to match the
// declaration, as values hold Chinese text.
QByteArray rules(const QString &elements)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><fillingRule>") + elements
        + QStringLiteral("</fillingRule></config>\n"))
        .toUtf8();
}

// The cast is unchecked: the widget must have been created from CellControl::ClassId after
// initTestCase() registered the control.
CellControl *cellOf(QAxWidget *w)
{
    return static_cast<CellControl *>(w->controlObject());
}

// Opens the load-time and edit hooks to the tests.
class UnitController : public YDKCllWidget
{
public:
    using YDKCllWidget::fillUnitCell;
    using YDKCllWidget::isProjectUnitKey;
    using YDKCllWidget::YDKCllWidget;
};

// One open table: the control showing the cells and the controller working on them. The controller
// gets the control as a raw pointer, so it is declared second and therefore destroyed first. The
// unique pointers make a Table movable but not copyable, which lets openTable() return it by
// value.
struct Table
{
    std::unique_ptr<QAxWidget> control;
    std::unique_ptr<UnitController> controller;

    // Coordinates are column first, then row, as in the helpers below. In the rule elements the
    // attribute y holds the column and x the row, so an element with y="2" x="3" is read with
    // text(2, 3).
    QString text(int c, int r, int s = 0) const
    {
        return control->dynamicCall("GetCellString(int, int, int)", c, r, s).toString();
    }
    void setText(int c, int r, const QString &text) const
    {
        control->dynamicCall("SetCellString(int, int, int, QString)", c, r, 0, text);
    }
    // This is the controller's live configuration, not a copy: a test that assigns to a record's
    // dropList changes what the next edit is matched against.
    YDKCllConfig &cfg() const { return *controller->getCllConfig(); }
    // The configuration as the table file would save it.
    std::unique_ptr<YDKCllConfig> saved() const
    {
        // The controller writes its configuration to XML and a second object parses it again, so
        // the result is independent of the live records. The two can differ on purpose: after a
        // name binds, the saved element carries the new tag while the live record keeps the key it
        // was opened with.
        QByteArray xml;
        controller->getConfigBytes(xml);
        return std::make_unique<YDKCllConfig>(nullptr, xml, QString());
    }
    void edit(int c, int r, const QString &typed) const { cellOf(control.get())->userEdit(c, r, typed); }
    // The text reaches the cell typed, or copied in another program and pasted with Ctrl+V.
    void enter(int c, int r, const QString &text, bool pasted) const
    {
        // A typed text goes straight to the given cell as a user edit. The pasted branch has to
        // reach the same outcome by another route, which is why most edit rows below come in
        // pairs.
        if (!pasted) {
            edit(c, r, text);
            return;
        }
        // userPaste() takes no coordinates, so the click must come first to select the target
        // cell, and the clipboard must be filled before the paste reads it.
        QGuiApplication::clipboard()->setText(text);
        cellOf(control.get())->userClick(c, r, 1);
        cellOf(control.get())->userPaste();
    }
};

// The order matters: the workbook is in the control before the controller is built and init()
// runs, so loading finds the cells that it fills and reads. Project data that should shape the
// drop lists must be set before this call too.
Table openTable(YDKProject *project, const CellWorkbook &book, const QByteArray &configBytes)
{
    Table t;
    t.control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    cellOf(t.control.get())->setWorkbook(book);
    t.controller = std::make_unique<UnitController>(
        project, QStringLiteral("t1"), t.control.get(), configBytes, QStringLiteral("表"));
    t.controller->init();
    return t;
}

Table openRules(YDKProject *project, const QString &elements)
{
    // The sheet is sized 8 by 8, so the cells named in the rule elements have to lie within that
    // range.
    CellWorkbook book;
    book.sheets[0].resize(8, 8);
    return openTable(project, book, rules(elements));
}

// The operations the double received, by their path after "/interface/".
QStringList operations(DocumentServiceDouble &service)
{
    // The list keeps the order in which the requests arrived, so comparing it checks both which
    // services were called and their sequence.
    QStringList out;
    for (const DocumentCall &call : service.calls()) {
        const QString path = QString::fromLatin1(call.request.path);
        // The 11 is the length of "/interface/". A path such as
        // /api/v2/interface/contact/addContact becomes contact/addContact, the form of the
        // constants below. The path must contain that marker for the cut to fall in the right
        // place.
        out << path.mid(path.indexOf(QLatin1String("/interface/")) + 11);
    }
    return out;
}

// These names serve two purposes: they are compared with the result of operations(), and two of
// them are appended to /api/v2/interface/ to give a single operation a prepared reply. They must
// match the path exactly.
const QString kContactList = QStringLiteral("contact/getContactList");
const QString kPositionCount = QStringLiteral("contact/getContactList/position");
const QString kAddContact = QStringLiteral("contact/addContact");
const QString kEditContact = QStringLiteral("contact/editContact");
const QString kUpdateDetails = QStringLiteral("proj/updateProjInfos");

} // namespace

// The service double lives for the whole run, while the store behind it and the project in memory
// are rebuilt before each test. Tests open one or more tables on the project, act as the user
// would, and then compare up to four places: the cell, the live record, the saved configuration,
// and the project's data in memory and on the double.
class tst_CllUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each data row as well, not just once per test function, so a
    // company or contact registered by one row is gone in the next.
    void init();
    void cleanupTestCase();
    void projectUnitKeys_data();
    void projectUnitKeys();
    void changedCompanyAtLoad_data();
    void changedCompanyAtLoad();
    void unitCellEdit_data();
    void unitCellEdit();
    void newCompanyRefused_data();
    void newCompanyRefused();
    void signatureCellEdit_data();
    void signatureCellEdit();
    void optionLines_data();
    void optionLines();
    void signerListFollowsContacts();
    void newContact_data();
    void newContact();
    void newCompanyUpdatesFirstContact();
    void failedContactFetchKeepsCache();
    void valueTakenBackOrCleared_data();
    void valueTakenBackOrCleared();
    void undoWhileTheServiceAnswersLate();
    void undonePasteLeavesACompanyTakenUp_data();
    void undonePasteLeavesACompanyTakenUp();

private:
    // Sets the three parallel lists of the project in memory only. The entry at one position in
    // each list belongs to the same company, and tests pass lists of unequal length deliberately.
    void setConstructionCompanies(const QStringList &names, const QStringList &tags, const QList<bool> &changed);
    // Returns a pointer into the store's own data, or null if no contact has the name. Fetch it
    // after the edit under test, since a change to the contacts can leave an earlier pointer
    // dangling.
    const QJsonObject *storedContact(const QString &name) const;

    // Members are destroyed from last to first, so the project goes before the store, the store
    // before the double, and the program directory goes last.
    QTemporaryDir m_programDir;
    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKProject> m_project;
};

void tst_CllUnits::initTestCase()
{
    // Without a valid directory the variable set next would point nowhere, so the run stops here.
    QVERIFY(m_programDir.isValid());
    qputenv("YDK_PROGRAM_DIR", m_programDir.path().toUtf8());
    QVERIFY(m_double.start());
    // The address is read after start(), and the variable is set before init() first asks for the
    // server client. Setting it after that request could leave the client with another address.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    // openTable() creates its widgets by class id, so the control has to be registered before the
    // first test runs.
    CellControl::registerControl();
}

void tst_CllUnits::init()
{
    // A fresh demo project on the double and in memory for every test.
    m_project.reset();
    // The project is already released at this point, so replacing the store cannot pull data away
    // from a project still in use.
    m_store = std::make_unique<DocumentStore>();
    QString error;
    QVERIFY2(demolibrary::install(*m_store, QStringLiteral("demo-user"), demolibrary::defaultFolder(), &error),
        qPrintable(error));
    // The fresh store has to be attached to the double before the client fetches anything, because
    // the project details and contacts below come from it over the service.
    m_store->install(m_double.document());
    YDKProjectInfo info;
    info.location = 31;
    info.proId = demolibrary::projectId();
    m_project = std::make_unique<YDKProject>(info);
    YDKServerManager *client = YDKServerManager::instance();
    // Details and contacts are fetched through the client rather than copied from the library, so
    // the project in memory starts out equal to what the service answers.
    m_project->projectData()->setProjectDetails(client->getProjDetails(info.proId));
    m_project->projectData()->setContacts(client->getContactList(info.proId));
    // A failed fetch would leave no contact list, and later tests would then fail for reasons
    // unrelated to what they check.
    QVERIFY(m_project->projectData()->contacts());
    QCOMPARE(
        m_project->projectData()->projectDetails().constructionCompany, (QStringList {kFirstBuilder, kSecondBuilder}));
    // The two fetches above were recorded as calls. Clearing them lets each test compare the
    // complete list of requests with those caused by its own actions.
    m_double.document().clearCalls();
}

void tst_CllUnits::cleanupTestCase()
{
    // The project goes first, while the managers its code may use still exist; the shared
    // instances are released after it.
    m_project.reset();
    YDKPositionManager::release();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

void tst_CllUnits::setConstructionCompanies(
    const QStringList &names, const QStringList &tags, const QList<bool> &changed)
{
    // The details are copied, changed in three fields and set back whole, so the other fields keep
    // their demo values. Nothing is sent, so the store still holds the demo companies afterwards.
    YDKProjectDetails details = m_project->projectData()->projectDetails();
    details.constructionCompany = names;
    details.constructionCompanyTag = tags;
    details.constructionCompanyChanged = changed;
    m_project->projectData()->setProjectDetails(details);
}

const QJsonObject *tst_CllUnits::storedContact(const QString &name) const
{
    // The match is exact and the first contact with the name wins.
    for (const DocumentStore::Contact &c : m_store->contacts()) {
        if (c.entry.value(QLatin1String("contactName")).toString() == name)
            return &c.entry;
    }
    return nullptr;
}

// The rows show that digits are disregarded wherever they stand: quality-supervision2-company
// counts as quality-supervision-company. The rest must match in full and in letter case, so a
// suffix such as -x or a capital letter makes the key no unit key.
void tst_CllUnits::projectUnitKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("unitKey");
    QTest::newRow("digits at the end") << "construction-company12" << true;
    QTest::newRow("digits at the start") << "12construction-company" << true;
    QTest::newRow("supervisor-company3") << "supervisor-company3" << true;
    QTest::newRow("digits inside") << "quality-supervision2-company" << true;
    QTest::newRow("project attribute") << "project-addressn1" << true;
    QTest::newRow("letter case counts") << "Construction-Company" << false;
    QTest::newRow("construction site") << "construction-site" << false;
    QTest::newRow("role key") << "project-manager1" << false;
    QTest::newRow("longer than a unit key") << "construction-company-x" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_CllUnits::projectUnitKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, unitKey);
    // The answer depends on the key alone, so the controller gets neither a project nor a control,
    // and init() is not called.
    UnitController controller(nullptr, QStringLiteral("t"), nullptr, rules(QString()), QStringLiteral("表"));
    QCOMPARE(controller.isProjectUnitKey(key), unitKey);
}

// The flags run parallel to the two companies, whose tags are construction-company1 and
// construction-company2. The cell may take a new text only if its key is among the tags and the
// flag at that tag's position is set; the other rows leave the first company in place.
void tst_CllUnits::changedCompanyAtLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<bool>>("changed");
    QTest::addColumn<QString>("expected"); // the cell's text afterwards
    QTest::newRow("second company changed") << "construction-company2" << QList<bool> {false, true} << kSecondBuilder;
    QTest::newRow("second company unchanged") << "construction-company2" << QList<bool> {true, false} << kFirstBuilder;
    // The tag construction-company2 stands at position 1, but the list has only position 0. A flag
    // that is not there counts as unchanged and must not be read past the end.
    QTest::newRow("flags shorter than the names") << "construction-company2" << QList<bool> {true} << kFirstBuilder;
    QTest::newRow("key among no tags") << "construction-company3" << QList<bool> {true, true} << kFirstBuilder;
    // Both construction companies are flagged, yet a supervisor's cell must not receive a
    // construction company's name.
    QTest::newRow("unit of another key") << "supervisor-company" << QList<bool> {true, true} << kFirstBuilder;
}

void tst_CllUnits::changedCompanyAtLoad()
{
    QFETCH(QString, key);
    QFETCH(QList<bool>, changed);
    QFETCH(QString, expected);
    // A library table whose construction-company2 cell holds the first option after loading.
    QByteArray document, configBytes;
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), document, configBytes));
    CellWorkbook book;
    QVERIFY(CellDocument::load(document, &book));
    Table t = openTable(m_project.get(), book, configBytes);
    int index = -1;
    // The record's position in the table file is not fixed here, so it is searched by key; the
    // index is needed again to find the same record in the saved configuration.
    for (int i = 0; i < t.cfg().fillingRuleCount(); ++i) {
        if (t.cfg().fillingRuleAt(i).name == QLatin1String("construction-company2"))
            index = i;
    }
    QVERIFY(index >= 0);
    // This is a copy. Renaming it further down lets one library table stand in for several keys
    // without altering the live configuration, so the later checks on the live record stay
    // meaningful.
    YDKCllConfig::FillingRuleInfo record = t.cfg().fillingRuleAt(index);
    // The starting text must differ from the second company, otherwise the row that expects a
    // change would pass without one.
    QCOMPARE(t.text(record.column, record.row), kFirstBuilder);
    // The flags are set after the table has opened, so the load itself did not act on them and the
    // explicit fillUnitCell() call is what is measured.
    setConstructionCompanies({kFirstBuilder, kSecondBuilder},
        {QStringLiteral("construction-company1"), QStringLiteral("construction-company2")}, changed);
    record.name = key;
    t.controller->fillUnitCell(record);
    QCOMPARE(t.text(record.column, record.row), expected);
    // The saved element holds the cell's text even where the company was unchanged: the load put
    // the first company there, while the live record's value is still empty.
    QCOMPARE(t.saved()->fillingRuleAt(index).value, expected);
    // The record itself keeps what it was parsed with.
    QCOMPARE(t.cfg().fillingRuleAt(index).value, QString());
    QCOMPARE(t.cfg().fillingRuleAt(index).userChanged, false);
    // Filling a cell at load is a local matter and must not register or fetch anything.
    QVERIFY(m_double.document().calls().isEmpty());
}

// A typed name ends in one of three ways. An offered name with a tag at its position binds: the
// element takes the tag and userChanged is cleared. An offered name without a usable tag stays
// plain text, and nothing is sent. A name that is not offered is registered as a new company with
// a new tag, and the cell keeps its own key.
void tst_CllUnits::unitCellEdit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("element"); // the element's name in the saved configuration
    QTest::addColumn<bool>("userChanged");
    QTest::addColumn<QString>("newTag"); // the tag registered with the typed name, "" for none
    QTest::addColumn<bool>("pasted"); // the text pasted from another program, not typed

    const QString unit = QStringLiteral("construction-company");
    const QString second = QStringLiteral("construction-company2");
    const QStringList demoNames {kFirstBuilder, kSecondBuilder};
    const QStringList demoTags {QStringLiteral("construction-company1"), second};
    const QStringList ab {QStringLiteral("Alpha"), QStringLiteral("Beta")};
    QTest::newRow("exact name binds") << unit << demoNames << demoTags << kSecondBuilder << second << false << ""
                                      << false;
    QTest::newRow("exact name binds, pasted")
        << unit << demoNames << demoTags << kSecondBuilder << second << false << "" << true;
    // Alpha is offered but ALPHA is not the same name, so it becomes a third company. Tags 1 and 2
    // are taken and the new one gets number 3.
    QTest::newRow("other letter case registers")
        << unit << ab << demoTags << "ALPHA" << unit << true << "construction-company3" << false;
    QTest::newRow("other letter case registers, pasted")
        << unit << ab << demoTags << "ALPHA" << unit << true << "construction-company3" << true;
    // The number in the cell's own key plays no part in the new tag.
    QTest::newRow("unoffered name in a construction-company2 cell")
        << second << demoNames << demoTags << "新公司" << second << true << "construction-company3" << false;
    QTest::newRow("unoffered name in a construction-company2 cell, pasted")
        << second << demoNames << demoTags << "新公司" << second << true << "construction-company3" << true;
    // The two companies hold numbers 3 and 2. The new tag gets 4: number 3 is skipped because it
    // is in use, and the unused number 1 is not filled in.
    QTest::newRow("taken number skipped") << unit << ab << QStringList {"construction-company3", second} << "新公司"
                                          << unit << true << "construction-company4" << false;
    QTest::newRow("taken number skipped, pasted") << unit << ab << QStringList {"construction-company3", second}
                                                  << "新公司" << unit << true << "construction-company4" << true;
    // The tag at the name's own position counts, empty tags included.
    QTest::newRow("empty tag at the position: unbound")
        << unit << ab << QStringList {"", second} << "Alpha" << unit << true << "" << false;
    QTest::newRow("empty tag at the position: unbound, pasted")
        << unit << ab << QStringList {"", second} << "Alpha" << unit << true << "" << true;
    QTest::newRow("tag at the name's own position binds")
        << unit << ab << QStringList {"", second} << "Beta" << second << false << "" << false;
    QTest::newRow("tag at the name's own position binds, pasted")
        << unit << ab << QStringList {"", second} << "Beta" << second << false << "" << true;
    // Beta stands at position 1 and the tag list ends at position 0. The name is known, so it is
    // not registered again, but there is no tag to bind to and userChanged stays set.
    QTest::newRow("tags shorter than names: unbound")
        << unit << ab << QStringList {"construction-company1"} << "Beta" << unit << true << "" << false;
    QTest::newRow("tags shorter than names: unbound, pasted")
        << unit << ab << QStringList {"construction-company1"} << "Beta" << unit << true << "" << true;
    // Empty text is not among the offered names, yet it must not be registered as a company
    // without a name.
    QTest::newRow("empty text sends nothing") << unit << demoNames << demoTags << "" << unit << true << "" << false;
}

void tst_CllUnits::unitCellEdit()
{
    QFETCH(QString, key);
    QFETCH(QStringList, names);
    QFETCH(QStringList, tags);
    QFETCH(QString, typed);
    QFETCH(QString, element);
    QFETCH(bool, userChanged);
    QFETCH(QString, newTag);
    QFETCH(bool, pasted);
    // The companies must be in place before the table opens, because the drop list is filled from
    // them at that point. QVector is used to get a list of a given length with every flag false.
    setConstructionCompanies(names, tags, QVector<bool>(names.size(), false).toList());
    // The element starts with an old value and userChanged set, so a binding row passes only if
    // the edit really replaces the value and clears the flag.
    Table t
        = openRules(m_project.get(), QStringLiteral("<%1 y=\"2\" x=\"2\" value=\"旧\" userChanged=\"1\"/>").arg(key));
    // The drop list must equal the names in their order, since the position found in it is also
    // the position of the tag.
    QCOMPARE(t.cfg().fillingRuleAt(0).dropList, YDKCllConfig::joinLines(names));
    t.enter(2, 2, typed, pasted);

    QCOMPARE(t.text(2, 2), typed);
    const auto saved = t.saved();
    // For a bound name this is the company's tag: typing the second company into a
    // construction-company cell saves the element as construction-company2.
    QCOMPARE(saved->fillingRuleAt(0).name, element);
    QCOMPARE(saved->fillingRuleAt(0).value, typed);
    QCOMPARE(saved->fillingRuleAt(0).userChanged, userChanged);
    // The record follows the element; its key stays what the table was opened with.
    QCOMPARE(t.cfg().fillingRuleAt(0).name, key);
    QCOMPARE(t.cfg().fillingRuleAt(0).value, typed);

    const YDKProjectDetails details = m_project->projectData()->projectDetails();
    // Binding and plain text are both settled in memory, so neither a request nor a change to the
    // companies may be seen.
    if (newTag.isEmpty()) {
        QCOMPARE(operations(m_double.document()), QStringList());
        QCOMPARE(details.constructionCompany, names);
        QCOMPARE(details.constructionCompanyTag, tags);
        return;
    }
    // A registration fetches the contacts again and then sends the project details. No contact is
    // edited on the way because this table has no signature cell.
    QCOMPARE(operations(m_double.document()), (QStringList {kContactList, kUpdateDetails}));
    // The new name and its tag are both appended at the end, which keeps the positions of the
    // existing companies and their tags aligned.
    QCOMPARE(details.constructionCompany, names + QStringList {typed});
    QCOMPARE(details.constructionCompanyTag, tags + QStringList {newTag});
    // The flag list grows along with the names. The new company is not marked as changed, so
    // opening another table does not treat it as a renamed one.
    QCOMPARE(details.constructionCompanyChanged, QVector<bool>(names.size() + 1, false).toList());
    // The service stored the details as sent.
    const DocumentStore::Project *stored = m_store->project(demolibrary::projectId());
    QVERIFY(stored);
    // The store keeps the details as pairs of field name and value, with one pair for each
    // company, so a list entry is looked up as a pair of its own.
    QVERIFY(stored->infos.contains({QStringLiteral("constructionCompany"), typed}));
    QVERIFY(stored->infos.contains({QStringLiteral("constructionCompanyTag"), newTag}));
}

void tst_CllUnits::newCompanyRefused_data()
{
    // The first row fails inside a normal HTTP answer, by the state in its body; the second fails
    // by its HTTP status. Both have to be recognised as not stored.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::newRow("refused") << QByteArray(R"({"state":"500"})") << 200;
    QTest::newRow("service error") << QByteArray("busy") << 502;
}

// A new company the service does not store is said, and the project does not offer it as if
// it were kept; the cell keeps what was typed.
void tst_CllUnits::newCompanyRefused()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    const QStringList names {kFirstBuilder, kSecondBuilder};
    const QStringList tags {QStringLiteral("construction-company1"), QStringLiteral("construction-company2")};
    setConstructionCompanies(names, tags, {false, false});
    // Only the details update gets the prepared reply. The contact fetch before it still succeeds,
    // so the refusal comes at the last step of the registration.
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/") + kUpdateDetails, reply, status);
    Table t = openRules(m_project.get(), QStringLiteral("<construction-company y=\"2\" x=\"2\" value=\"\"/>"));
    // The script has to exist before the edit, because the message comes up while enter() is still
    // running.
    YDKMessageBoxScript script;
    t.enter(2, 2, QStringLiteral("新公司"), false);

    QCOMPARE(script.texts(), QStringList(QStringLiteral("参建单位“新公司”保存失败,请检查网络后重试")));
    QCOMPARE(t.text(2, 2), QStringLiteral("新公司"));
    QCOMPARE(operations(m_double.document()), (QStringList {kContactList, kUpdateDetails}));
    const YDKProjectDetails details = m_project->projectData()->projectDetails();
    // The names and tags in memory must be what they were before the edit; a company left there
    // would be offered in other tables although the service does not know it.
    QCOMPARE(details.constructionCompany, names);
    QCOMPARE(details.constructionCompanyTag, tags);
    const DocumentStore::Project *stored = m_store->project(demolibrary::projectId());
    QVERIFY(stored);
    QVERIFY(!stored->infos.contains({QStringLiteral("constructionCompany"), QStringLiteral("新公司")}));
}

// A signature cell is matched by role, that is, by its key without the number. A contact of that
// role binds and the element is saved as the bare role key. Any other name typed under a role key
// is added as a contact of that role, even if the project already knows the person under a
// different one.
void tst_CllUnits::signatureCellEdit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("userChanged");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("pasted"); // the text pasted from another program, not typed

    // 林志远 is tagged project-manager1; the number in the cell's key does not matter.
    QTest::newRow("contact of the role binds") << "project-manager3"
                                               << "林志远"
                                               << "project-manager" << false << QStringList() << false;
    QTest::newRow("contact of the role binds, pasted") << "project-manager3"
                                                       << "林志远"
                                                       << "project-manager" << false << QStringList() << true;
    // The name is offered here, but its contact belongs to project-manager, not
    // technical-director. It is therefore added once more under this role instead of being bound.
    QTest::newRow("contact of another role")
        << "technical-director"
        << "林志远"
        << "technical-director" << true << QStringList {kPositionCount, kAddContact, kContactList, kUpdateDetails}
        << false;
    QTest::newRow("contact of another role, pasted")
        << "technical-director"
        << "林志远"
        << "technical-director" << true << QStringList {kPositionCount, kAddContact, kContactList, kUpdateDetails}
        << true;
    QTest::newRow("unknown name becomes a contact")
        << "project-manager3"
        << "新人"
        << "project-manager3" << true << QStringList {kPositionCount, kAddContact, kContactList, kUpdateDetails}
        << false;
    QTest::newRow("unknown name becomes a contact, pasted")
        << "project-manager3"
        << "新人"
        << "project-manager3" << true << QStringList {kPositionCount, kAddContact, kContactList, kUpdateDetails}
        << true;
    // Without a role there is no position to add a contact for, so the count and the add are left
    // out. The refresh of the contacts and the details update still follow.
    QTest::newRow("key of no role still refreshes")
        << "memo-writer"
        << "新人"
        << "memo-writer" << true << QStringList {kContactList, kUpdateDetails} << false;
    QTest::newRow("key of no role still refreshes, pasted")
        << "memo-writer"
        << "新人"
        << "memo-writer" << true << QStringList {kContactList, kUpdateDetails} << true;
}

void tst_CllUnits::signatureCellEdit()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, element);
    QFETCH(bool, userChanged);
    QFETCH(QStringList, requests);
    QFETCH(bool, pasted);
    Table t
        = openRules(m_project.get(), QStringLiteral("<%1 y=\"2\" x=\"2\" value=\"旧\" userChanged=\"1\"/>").arg(key));
    // A key of no role has no options of its own: offer the name all the same.
    t.cfg().fillingRuleAt(0).dropList += QStringLiteral("林志远\n");
    t.enter(2, 2, typed, pasted);
    // The configuration is taken after the edit has returned, so it includes what the answers of
    // the service led to.
    const auto saved = t.saved();
    QCOMPARE(saved->fillingRuleAt(0).name, element);
    QCOMPARE(saved->fillingRuleAt(0).value, typed);
    QCOMPARE(saved->fillingRuleAt(0).userChanged, userChanged);
    QCOMPARE(t.cfg().fillingRuleAt(0).name, key);
    // The flag in the live record follows the edit, unlike its name, which stays the key the table
    // was opened with.
    QCOMPARE(t.cfg().fillingRuleAt(0).userChanged, userChanged);
    QCOMPARE(operations(m_double.document()), requests);
    // The details are sent after a signature edit too, but a signer's name must not end up among
    // the construction companies.
    QCOMPARE(
        m_project->projectData()->projectDetails().constructionCompany, (QStringList {kFirstBuilder, kSecondBuilder}));
}

void tst_CllUnits::optionLines_data()
{
    // Options are lines that each end with a line feed, though the last one may lack it. Two line
    // feeds in a row enclose an empty option, while the one at the very end does not open another.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("bound");
    QTest::newRow("names each followed by a line feed") << "甲\n乙\n"
                                                        << "乙" << true;
    // The text splits into three options, the middle one empty. Clearing the cell therefore
    // matches an option and binds to the contact whose name is empty.
    QTest::newRow("two line feeds give an empty option") << "甲\n\n乙\n"
                                                         << "" << true;
    // There are just two options here. The contact with the empty name still exists, but empty
    // text is not offered and so stays unbound.
    QTest::newRow("the last line feed ends the list") << "甲\n乙\n"
                                                      << "" << false;
    QTest::newRow("a last line without line feed") << "甲\n乙"
                                                   << "乙" << true;
}

void tst_CllUnits::optionLines()
{
    QFETCH(QString, options);
    QFETCH(QString, typed);
    QFETCH(bool, bound);
    // Both contacts are present in every row, one with an empty name and one with a name, so the
    // outcome depends on the option text alone.
    YDKContactListPtr contacts(new YDKContactList);
    for (const auto &[tag, name] : {std::pair {"tester1", ""}, std::pair {"tester2", "乙"}}) {
        auto *contact = new YDKContactInfo;
        contact->tagName = QLatin1String(tag);
        // The tag is plain ASCII, but the name is a narrow literal with Chinese text and has to be
        // decoded as UTF-8.
        contact->contactName = QString::fromUtf8(name);
        contacts->append(contact);
    }
    m_project->projectData()->setContacts(contacts);
    Table t = openRules(m_project.get(), QStringLiteral("<tester3 y=\"2\" x=\"2\" value=\"旧\" userChanged=\"1\"/>"));
    // The list built at opening is replaced afterwards; setting it earlier would have been
    // overwritten when the table filled its options from the contacts.
    t.cfg().fillingRuleAt(0).dropList = options;
    t.edit(2, 2, typed);
    // A binding drops the number from the key, so tester3 is saved as tester; without one the
    // element keeps tester3.
    QCOMPARE(t.saved()->fillingRuleAt(0).name, bound ? QStringLiteral("tester") : QStringLiteral("tester3"));
    QCOMPARE(t.cfg().fillingRuleAt(0).userChanged, !bound);
}

// A contact added in 通讯录 after the table opened is offered as soon as the user goes to the
// signature cell.
void tst_CllUnits::signerListFollowsContacts()
{
    // The contacts are emptied before the table opens, so the drop list starts empty and the later
    // name can only come from the refresh.
    m_project->projectData()->setContacts(YDKContactListPtr(new YDKContactList));
    Table t = openRules(m_project.get(), QStringLiteral("<professional-foreman y=\"2\" x=\"3\"/>"));
    // Reads the list in the control's own cell each time it is called. The record holds a second
    // copy, and both have to follow the contacts: the control's is what the user sees, the
    // record's is what a typed name is matched against.
    const auto offered = [&] { return cellOf(t.control.get())->workbook().sheets[0].cell(2, 3).dropList; };
    QCOMPARE(offered(), QString());
    YDKContactListPtr contacts(new YDKContactList);
    auto *contact = new YDKContactInfo;
    contact->contactName = QStringLiteral("李四");
    // The contact has a position but no tag; the position alone must be enough to offer it for
    // this signature key.
    contact->position = QStringLiteral("专业工长(施工员)");
    contacts->append(contact);
    m_project->projectData()->setContacts(contacts);
    // The click is the moment at which the list is brought up to date, before the user can open
    // it.
    cellOf(t.control.get())->userClick(2, 3, 1);
    QCOMPARE(offered(), QStringLiteral("李四\n"));
    QCOMPARE(t.cfg().fillingRuleAt(0).dropList, QStringLiteral("李四\n"));
}

void tst_CllUnits::newContact_data()
{
    QTest::addColumn<QString>("elements"); // empty: the library table demo-tpl-02, keyed "tester"
    QTest::addColumn<int>("moreTesters"); // testers added on the service beforehand
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("unitType");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("company");

    // The demo project has one tester and three are added, so the new one becomes tester5. The 1
    // in the cell's own key has no influence on that number.
    QTest::newRow("tester1 after four testers")
        << "<construction-company y=\"2\" x=\"2\"/><tester1 y=\"2\" x=\"3\"/>" << 3 << "tester5"
        << "施工单位"
        << "试验员" << kFirstBuilder;
    // Two cells belong to the quality supervision unit. The first in the configuration gives the
    // company, although its key carries a number and the second one's does not. No contact has
    // this role yet, so the numbering starts at 1.
    QTest::newRow("company from the first cell of the unit")
        << "<construction-company y=\"2\" x=\"2\"/><quality-supervision-company2 y=\"2\" x=\"4\" value=\"别的站\" "
           "userChanged=\"1\"/><quality-supervision-company y=\"2\" x=\"5\"/>"
           "<supervisor-project-manager2 y=\"2\" x=\"3\"/>"
        << 0 << "supervisor-project-manager1"
        << "质量监督单位"
        << "(质监)项目负责人"
        << "别的站";
    // The unit cell has no value of its own in the element; the expected company is the one the
    // project fills in when the table opens.
    QTest::newRow("survey-project-manager")
        << "<survey-company y=\"2\" x=\"2\"/><survey-project-manager y=\"2\" x=\"3\"/>" << 0
        << "survey-project-manager2"
        << "勘察单位"
        << "(勘察)项目负责人"
        << "北京示范勘察设计院";
    // The contact is still added when the table names no company for the unit; its company is then
    // empty.
    QTest::newRow("library table without a unit cell") << "" << 0 << "tester2"
                                                       << "施工单位"
                                                       << "试验员"
                                                       << "";
}

void tst_CllUnits::newContact()
{
    QFETCH(QString, elements);
    QFETCH(int, moreTesters);
    QFETCH(QString, tag);
    QFETCH(QString, unitType);
    QFETCH(QString, position);
    QFETCH(QString, company);
    // These testers go into the store after init() has filled the project's contact list, so the
    // cached list does not know them. Only a number based on the service's count gives tester5;
    // counting the cached list would give tester2.
    for (int i = 0; i < moreTesters; ++i) {
        m_store->addContact(demolibrary::projectId(),
            QJsonObject {{"cantactId", QStringLiteral("tester-%1").arg(i)},
                {"contactName", QStringLiteral("T%1").arg(i)}, {"position", QStringLiteral("试验员")},
                {"tagName", QStringLiteral("tester%1").arg(i + 2)}, {"isDel", false}});
    }
    Table t;
    // These are the column and row of the signature cells in the rows with elements, where y is 2
    // and x is 3. The library table has its tester cell elsewhere.
    int column = 2, row = 3;
    if (elements.isEmpty()) {
        QByteArray document, configBytes;
        QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-02.ydk"), document, configBytes));
        CellWorkbook book;
        QVERIFY(CellDocument::load(document, &book));
        t = openTable(m_project.get(), book, configBytes);
        column = 3;
        row = 37;
    } else {
        t = openRules(m_project.get(), elements);
    }
    const QString name = QStringLiteral("新签字人");
    t.edit(column, row, name);
    // The count comes first because the new tag's number depends on it. The refetch follows the
    // add so that the list in memory includes the new contact.
    QCOMPARE(
        operations(m_double.document()), (QStringList {kPositionCount, kAddContact, kContactList, kUpdateDetails}));
    // The entry is looked up only now, after the edit has added it to the store.
    const QJsonObject *entry = storedContact(name);
    QVERIFY(entry);
    QCOMPARE(entry->value(QLatin1String("tagName")).toString(), tag);
    QCOMPARE(entry->value(QLatin1String("comType")).toString(), unitType);
    QCOMPARE(entry->value(QLatin1String("position")).toString(), position);
    QCOMPARE(entry->value(QLatin1String("company")).toString(), company);
    QCOMPARE(entry->value(QLatin1String("isChanged")).toBool(), false);
    // The refreshed list holds the new contact.
    const YDKContactListPtr cached = m_project->projectData()->contacts();
    QVERIFY(cached);
    QVERIFY(
        std::any_of(cached->begin(), cached->end(), [&](const YDKContactInfo *c) { return c->contactName == name; }));
}

void tst_CllUnits::newCompanyUpdatesFirstContact()
{
    // The project's first contact is 周建平 (project-manager2). Three filled signature cells of
    // the construction unit, one empty one and one of the supervising unit.
    Table t = openRules(m_project.get(),
        QStringLiteral("<construction-company y=\"2\" x=\"2\"/>"
                       "<project-manager y=\"2\" x=\"3\" value=\"周建平\" userChanged=\"1\"/>"
                       "<technical-director1 y=\"2\" x=\"4\"/><tester y=\"2\" x=\"5\"/>"
                       "<quality-director y=\"2\" x=\"6\" value=\"\" userChanged=\"1\"/>"
                       "<supervision-engineer y=\"2\" x=\"7\"/>"));
    // These checks pin down the starting position: rows 3, 4, 5 and 7 are filled and row 6 is
    // empty. The number of requests expected below depends on exactly this.
    QCOMPARE(t.text(2, 3), QStringLiteral("周建平"));
    QVERIFY(!t.text(2, 4).isEmpty() && !t.text(2, 5).isEmpty() && !t.text(2, 7).isEmpty());
    QCOMPARE(t.text(2, 6), QString());
    const QString company = QStringLiteral("示范新建工");
    t.edit(2, 2, company);
    // One contact edit is sent for each filled signature cell of the construction unit, rows 3, 4
    // and 5, which makes three. The empty cell in row 6 and the supervising engineer in row 7 add
    // none. The usual refresh and details update come last.
    QCOMPARE(operations(m_double.document()),
        (QStringList {kEditContact, kEditContact, kEditContact, kContactList, kUpdateDetails}));
    const QJsonObject *first = storedContact(QStringLiteral("周建平"));
    QVERIFY(first);
    QCOMPARE(first->value(QLatin1String("company")).toString(), company);
    // The list in memory has to show the new company as well, not just the service's data.
    QCOMPARE(m_project->projectData()->contacts()->at(0)->company, company);
    // Only the first contact is looked at.
    QCOMPARE(storedContact(QStringLiteral("许文博"))->value(QLatin1String("company")).toString(), kFirstBuilder);
}

void tst_CllUnits::valueTakenBackOrCleared_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown"); // what the cell and the saved record hold afterwards
    QTest::newRow("paste taken back with Ctrl+Z") << "undo" << QStringLiteral("旧");
    QTest::newRow("paste taken back and made again") << "redo" << QStringLiteral("新公司");
    QTest::newRow("Delete") << "delete" << QString();
    QTest::newRow("cut") << "cut" << QString();
    // The ribbon's 粘贴 and 撤销 go through the control's interface and then tell the controller.
    QTest::newRow("ribbon's paste") << "ribbon paste" << QStringLiteral("新公司");
    QTest::newRow("ribbon's undo of a paste") << "ribbon undo" << QStringLiteral("旧");
}

// Whatever road leaves a text in a unit cell, the record the table saves holds that text.
void tst_CllUnits::valueTakenBackOrCleared()
{
    // Every action starts from the same pasted company; the steps below then run only for the
    // actions they name.
    QFETCH(QString, action);
    QFETCH(QString, shown);
    Table t = openRules(
        m_project.get(), QStringLiteral("<construction-company y=\"2\" x=\"2\" value=\"旧\" userChanged=\"1\"/>"));
    CellControl *cell = cellOf(t.control.get());
    // Undo is switched on before the paste, otherwise there would be no recorded step to take
    // back.
    t.control->dynamicCall("EnableUndo(int)", 1);
    QCOMPARE(t.text(2, 2), QStringLiteral("旧"));
    QGuiApplication::clipboard()->setText(QStringLiteral("新公司"));
    cell->userClick(2, 2, 1);
    // The paste through the control's interface does not go through the user's key handling, so
    // the controller has to be told to pick up the change.
    if (action.startsWith(QLatin1String("ribbon"))) {
        t.control->dynamicCall("Paste(int, int, int, int, int)", 2, 2, 2, 1, 1);
        t.controller->applyCellChanges();
    } else {
        cell->userPaste();
    }
    QTest::qWait(5); // a person's next action comes in a turn of its own
    // A redo needs an undone step, so the redo row passes through the undo as well.
    if (action == QLatin1String("undo") || action == QLatin1String("redo"))
        cell->userUndo();
    if (action == QLatin1String("redo")) {
        QTest::qWait(5);
        cell->userRedo();
    }
    if (action == QLatin1String("ribbon undo")) {
        t.control->dynamicCall("Undo()");
        t.controller->applyCellChanges(true); // as the ribbon\'s 撤销 tells it
    }
    if (action == QLatin1String("delete"))
        cell->userClearSelection(false);
    if (action == QLatin1String("cut"))
        cell->userCut();
    QCOMPARE(t.text(2, 2), shown);
    // Both the saved configuration and the live record are compared with the cell, since a road
    // that updates only the cell would bring the old company back when the table is opened again.
    QCOMPARE(t.saved()->fillingRuleAt(0).value, shown);
    QCOMPARE(t.cfg().fillingRuleAt(0).value, shown);
}

void tst_CllUnits::failedContactFetchKeepsCache()
{
    // The fetch fails with an empty body, which must not be taken for an empty contact list.
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/") + kContactList, QByteArray(), 500);
    const YDKContactListPtr before = m_project->projectData()->contacts();
    Table t = openRules(m_project.get(), QStringLiteral("<construction-company y=\"2\" x=\"2\"/>"));
    t.edit(2, 2, QStringLiteral("示范新建工"));
    // The failed fetch does not stop the registration: the details are still sent.
    QCOMPARE(operations(m_double.document()), (QStringList {kContactList, kUpdateDetails}));
    // The addresses are compared, not the contents, so the project must still hold the very same
    // list and not a new one put in its place.
    QCOMPARE(m_project->projectData()->contacts().data(), before.data());
    QCOMPARE(m_project->projectData()->projectDetails().constructionCompany.size(), 3);
}

// A form with a unit cell beside a lot's capacity, its sampling item on row 3 (minimum, actual,
// record, result in columns 2 to 5). The user types an actual count and a result, then pastes a capacity and
// a new company over both cells at once; the service answers the company's registration late,
// so its wait runs the event loop. An undo brings back the count typed and the old text of the
// unit cell: the company the paste made is taken back, nothing registers the old text, and no
// step of the edit chain runs over the count, however long a service call of the undo's
// handlers would wait.
void tst_CllUnits::undoWhileTheServiceAnswersLate()
{
    CellWorkbook book = lotwithsampling::book();
    // The elements go directly under config here, without the fillingRule element that rules()
    // would add around them.
    const QByteArray config = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>")
        + lotwithsampling::configElements() + QStringLiteral("</config>\n"))
                                  .toUtf8();
    Table t = openTable(m_project.get(), book, config);
    t.control->dynamicCall("EnableUndo(int)", 1);
    CellControl *cell = cellOf(t.control.get());
    // The count of 8 in column 3 makes the table write the record in column 4. The result in
    // column 5 is then typed by hand, so both a typed and a derived text have to survive the undo.
    t.edit(3, 3, QStringLiteral("8"));
    QCOMPARE(t.text(4, 3), QStringLiteral("抽查 8处，合格 8处"));
    t.edit(5, 3, QStringLiteral("95%"));
    QTest::qWait(5); // the next action comes in a turn of its own
    // Takes the texts of all 64 cells, row by row, so the comparison after the undo also catches a
    // change in a cell no one touched directly.
    const auto texts = [&t] {
        QStringList all;
        for (int r = 1; r <= 8; ++r) {
            for (int c = 1; c <= 8; ++c)
                all << t.text(c, r);
        }
        return all;
    };
    const QStringList typed = texts();

    auto &http = m_double.document().http();
    http.setAnswerDelay(150);
    // A failed comparison leaves the function early, and the double is shared with the tests that
    // follow, so the delay is reset by a guard on each way out.
    const auto prompt = qScopeGuard([&http] { http.setAnswerDelay(0); });
    // The clipboard holds two rows of one column: 20 lands on the capacity in row 1 and the
    // company on the unit cell in row 2, both in a single undo step.
    QGuiApplication::clipboard()->setText(QStringLiteral("20\r\n新公司"));
    cell->userClick(2, 1, 1);
    cell->userPaste();
    // The paste has to overwrite what was typed: the capacity 20 turns the count 8 into 20 and the
    // result 95% into 100%. Without that the undo would have nothing to restore.
    QCOMPARE(t.text(2, 1), QStringLiteral("20处"));
    QCOMPARE(t.text(3, 3), QStringLiteral("20"));
    QCOMPARE(t.text(5, 3), QStringLiteral("100%"));
    // The company is already in the project when userPaste() returns, so the undo below has a
    // registration to take back.
    QVERIFY(m_project->projectData()->projectDetails().constructionCompany.contains(QStringLiteral("新公司")));
    QTest::qWait(5);

    m_double.document().clearCalls();
    // The expected list is today's without the pasted name, taken before the undo changes it.
    QStringList companies = m_project->projectData()->projectDetails().constructionCompany;
    companies.removeAll(QStringLiteral("新公司"));
    cell->userUndo();
    // The answer delay still applies during the undo, so a handler that waits for the service
    // would have time to write over the restored count.
    QCOMPARE(texts(), typed);
    // The company the paste made goes with it; nothing else is sent.
    QCOMPARE(operations(m_double.document()), QStringList {kUpdateDetails});
    QCOMPARE(m_project->projectData()->projectDetails().constructionCompany, companies);
    // The service's data holds no company or contact of that text.
    for (const auto &info : m_store->project(demolibrary::projectId())->infos)
        QVERIFY2(!info.second.contains(QStringLiteral("旧")), qPrintable(info.first));
    // The record keeps what the cell shows again.
    QCOMPARE(t.saved()->fillingRuleAt(0).value, QStringLiteral("旧"));
    // Work queued for a later turn of the event loop gets its chance to run here, and the cells
    // are compared once more after it.
    QTest::qWait(5);
    QCOMPARE(texts(), typed);
}

void tst_CllUnits::undonePasteLeavesACompanyTakenUp_data()
{
    // The number is a position in the list after the paste: 0 and 1 are the demo companies and 2
    // is the new one.
    QTest::addColumn<int>("picked"); // the drop-down item the other table's user picks
    QTest::addColumn<bool>("stays");
    QTest::newRow("the new company picked in another table") << 2 << true;
    QTest::newRow("another company picked there") << 1 << false;
}

// A company pasted into one table is picked from the drop-down of another table opened since;
// a Ctrl+Z in the first table then takes its text back but leaves the company to the other
// table, which stays bound to it. Had nobody taken it up, it goes with the undo.
void tst_CllUnits::undonePasteLeavesACompanyTakenUp()
{
    QFETCH(int, picked);
    QFETCH(bool, stays);
    const QString pasted = QStringLiteral("新公司");
    // Undo is needed only in this first table; the second one is there to hold on to a company or
    // not.
    Table first = openRules(
        m_project.get(), QStringLiteral("<construction-company y=\"2\" x=\"2\" value=\"旧\" userChanged=\"1\"/>"));
    first.control->dynamicCall("EnableUndo(int)", 1);
    first.enter(2, 2, pasted, true);
    // This copy records the companies and tags right after the paste and is the reference for the
    // drop list, the pick and the state after the undo.
    const YDKProjectDetails made = m_project->projectData()->projectDetails();
    QCOMPARE(made.constructionCompany, (QStringList {kFirstBuilder, kSecondBuilder, pasted}));
    const QString tag = made.constructionCompanyTag.last();

    // The second table is opened after the paste, so its drop list already includes the new
    // company.
    Table second = openRules(m_project.get(), QStringLiteral("<construction-company y=\"3\" x=\"3\"/>"));
    QCOMPARE(second.cfg().fillingRuleAt(0).dropList, YDKCllConfig::joinLines(made.constructionCompany));
    cellOf(second.control.get())->userClick(3, 3, 1);
    cellOf(second.control.get())->userPickDropItem(3, 3, picked);
    QCOMPARE(second.text(3, 3), made.constructionCompany.at(picked));
    // The saved element carries the tag of the picked company. This binding is what makes the undo
    // keep the company in the first row.
    QCOMPARE(second.saved()->fillingRuleAt(0).name, made.constructionCompanyTag.at(picked));

    QCoreApplication::processEvents(); // the next action comes in a turn of its own
    m_double.document().clearCalls();
    cellOf(first.control.get())->userUndo();
    QCOMPARE(first.text(2, 2), QStringLiteral("旧"));
    QCOMPARE(first.saved()->fillingRuleAt(0).value, QStringLiteral("旧"));
    const YDKProjectDetails after = m_project->projectData()->projectDetails();
    const DocumentStore::Project *stored = m_store->project(demolibrary::projectId());
    QVERIFY(stored);
    // While the other table is bound to the company, the undo changes only the first table's text:
    // names and tags stay and no request is sent.
    if (stays) {
        QCOMPARE(after.constructionCompany, made.constructionCompany);
        QCOMPARE(after.constructionCompanyTag, made.constructionCompanyTag);
        QCOMPARE(operations(m_double.document()), QStringList());
        QVERIFY(stored->infos.contains({QStringLiteral("constructionCompanyTag"), tag}));
    } else {
        // Nobody uses the new company here, so it leaves the project's list and a details update
        // removes its tag from the service's data too.
        QCOMPARE(after.constructionCompany, (QStringList {kFirstBuilder, kSecondBuilder}));
        QCOMPARE(operations(m_double.document()), QStringList {kUpdateDetails});
        QVERIFY(!stored->infos.contains({QStringLiteral("constructionCompanyTag"), tag}));
    }

    // Made again with Ctrl+Y: one company of that name, whichever way the undo went.
    QCoreApplication::processEvents();
    // In the first row the company is still in the list and must not be added twice; in the second
    // it has been removed and must come back.
    cellOf(first.control.get())->userRedo();
    QCOMPARE(first.text(2, 2), pasted);
    QCOMPARE(m_project->projectData()->projectDetails().constructionCompany.count(pasted), 1);
}

// The macro supplies the application object that the widgets, the clipboard and the event loop
// need. The moc output is included after it because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_MAIN(tst_CllUnits)
#include "tst_cllunits.moc"
