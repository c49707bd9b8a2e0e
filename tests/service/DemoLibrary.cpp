/*
 * Builds a fixed demonstration data set in a document store and a weather store. install() reads
 * index.json and the template files from a folder, turns them into one tree of nodes, registers
 * that tree for each pair of province and discipline, and copies it into a project with contacts,
 * a work, division trees and disclosure texts. installTables() looks up that project and its
 * template files, so it has work to do only after install(). Ids come from fixed prefixes, list
 * positions and running numbers, so the same index gives the same ids each time. installWeather()
 * needs neither of the other two.
 */
#include "DemoLibrary.h"

#include "DocumentStore.h"
#include "WeatherStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace demolibrary {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns false in every case, so that a caller can store the reason and leave in one statement. A
// null error pointer drops the reason.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// False means the file could not be opened, and *bytes is then left untouched. An empty file
// counts as read.
bool readAll(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

// One holder per role the templates sign for; the first project manager is the default one,
// listed second so that the default ordering shows.
struct Person
{
    const char *unitType;
    const char *position;
    const char *name;
    const char *company;
    const char *tag;
    bool isDefault;
};

// The order matters: install() numbers the contacts by their place here, and that number goes into
// the contact id, the phone number and order_index. Inserting a row shifts all three for the rows
// after it.
const Person kPeople[] = {
    {"施工单位", "项目经理", "周建平", "北京示范建工集团有限公司", "project-manager2", false},
    {"施工单位", "项目经理", "林志远", "北京示范建工集团有限公司", "project-manager1", true},
    {"施工单位", "项目负责人", "林志远", "北京示范建工集团有限公司", "project-director1", false},
    {"施工单位", "项目技术负责人", "许文博", "北京示范建工集团有限公司", "technical-director1", false},
    {"施工单位", "项目质量负责人", "高雅琴", "北京示范建工集团有限公司", "quality-director1", false},
    {"施工单位", "项目专业技术负责人", "马骏", "北京示范建工集团有限公司", "professional-technical-director1", false},
    {"施工单位", "专业工长(施工员)", "何立新", "北京示范建工集团有限公司", "professional-foreman1", false},
    {"施工单位", "项目专业质检员", "郑晓东", "北京示范建工集团有限公司", "quality-inspector1", false},
    {"施工单位", "试验员", "孔令欣", "北京示范建工集团有限公司", "tester1", false},
    {"监理单位", "总监理工程师", "宋德明", "北京示范工程监理有限公司", "supervision-engineer1", false},
    {"监理单位", "专业监理工程师", "韩雪", "北京示范工程监理有限公司", "professional-supervision-engineer1", false},
    {"监理单位", "专业监理工程师", "吕一鸣", "北京示范工程监理有限公司", "professional-supervision-engineer2", false},
    {"建设单位", "(建设)项目负责人", "罗振华", "北京示范科技园开发有限公司", "construction-project-manager1", false},
    {"建设单位", "(建设)项目技术负责人", "钟晴", "北京示范科技园开发有限公司", "construction_technical-director1",
        false},
    {"分包单位", "(分包)项目负责人", "唐海峰", "北京示范钢筋劳务有限公司", "subcontracting-project-manager1", false},
    {"分包单位", "(分包)项目技术负责人", "袁野", "北京示范钢筋劳务有限公司", "subcontracting-technical-director1",
        false},
    {"勘察单位", "(勘察)项目负责人", "曹静", "北京示范勘察设计院", "survey-project-manager1", false},
    {"设计单位", "(设计)项目负责人", "彭博", "北京示范建筑设计研究院", "design-project-manager1", false},
    {"试验单位", "(试验)项目负责人", "魏然", "北京示范建设工程检测中心", "experiment-project-manager1", false},
};

// A list of pairs rather than a map, because keys repeat: constructionCompany and
// constructionCompanyTag each occur twice. projectName must stay first, since install() takes the
// project's name from the first pair.
QList<QPair<QString, QString>> projectInfos()
{
    QList<QPair<QString, QString>> infos {
        {"projectName", u("示范科研楼工程")},
        {"projectAddress", u("北京市海淀区示范路8号")},
        {"projectCity", city()},
        {"constructionArea", QStringLiteral("12860")},
        {"structureType", u("框架-剪力墙结构")},
        {"baseType", u("筏板基础")},
        {"constructionPermit", QStringLiteral("110108202400001")},
    };
    const char *const units[][2] = {
        {"construction", "北京示范建工集团有限公司"},
        {"construction", "北京示范第二建设有限公司"},
        {"subContractor", "北京示范钢筋劳务有限公司"},
        {"building", "北京示范科技园开发有限公司"},
        {"design", "北京示范建筑设计研究院"},
        {"supervisor", "北京示范工程监理有限公司"},
        {"survey", "北京示范勘察设计院"},
        {"experiment", "北京示范建设工程检测中心"},
        {"qualitySupervision", "北京市示范区建设工程质量监督站"},
    };
    // The key is completed here: "building" becomes "buildingCompany". The two construction rows
    // give two entries with the same key, in the order of the table.
    for (const auto &unit : units)
        infos.append({QLatin1String(unit[0]) + QLatin1String("Company"), u(unit[1])});
    infos.append({QStringLiteral("constructionCompanyTag"), QStringLiteral("construction-company1")});
    infos.append({QStringLiteral("constructionCompanyTag"), QStringLiteral("construction-company2")});
    return infos;
}

QByteArray divisionTree()
{
    struct Division
    {
        int id, parent, floodType;
        const char *name;
    };
    // Parents are named by id, with 0 for none, and the entry type is the depth: 7 lies under 6,
    // which lies under 5, with types 2, 1 and 0. The work that install() adds uses names from this
    // branch.
    const Division divisions[] = {
        {1, 0, 0, "地基与基础"},
        {2, 1, 1, "基础"},
        {3, 2, 2, "钢筋，混凝土。"},
        {5, 0, 0, "主体结构"},
        {6, 5, 1, "混凝土结构"},
        {7, 6, 2, "模板，钢筋，混凝土，现浇结构。"},
    };
    // The service sends the entry type as text ("0", "1", "2"), as the program reads it, and the
    // sub-items of a sub-division as one entry, their names ended by "，" or "。".
    QJsonArray data;
    for (const Division &d : divisions) {
        data.append(QJsonObject {{"id", d.id}, {"jyp_name", u(d.name)}, {"jyp_pid", d.parent},
            {"flood_type", QString::number(d.floodType)}});
    }
    return QJsonDocument(QJsonObject {{"state", "200"}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// The prepared disclosure text of every sub-item of the division tree: picture numbers (none),
// summary and content lines, fields split by "^". An area in square metres ("m^2") or a volume
// ("m^3") is written with a caret, as the texts on the service write it.
void installDisclosures(DocumentStore &store)
{
    struct Disclosure
    {
        const char *subItem;
        const char *summary;
        // Each entry fills all five places. A shorter one would leave null pointers, which u()
        // turns into empty strings, and so into blank lines in the text.
        const char *lines[5];
    };
    // The names must match the sub-items in divisionTree() character for character. Entry 7 there
    // lists four sub-items, and each has its text here; entry 3 repeats two of them.
    const Disclosure disclosures[] = {
        {"钢筋", "钢筋进场检验、加工、连接与安装",
            {"1. 钢筋进场时应按批抽取试件作屈服强度、抗拉强度、伸长率和重量偏差检验。",
                "2. 钢筋加工前应将表面清理干净，有颗粒状、片状老锈的钢筋不得使用。",
                "3. 钢筋连接方式应符合设计要求，接头宜设在受力较小处。", "4. 保护层垫块呈梅花形布置，每m^2不少于4块。",
                "5. 浇筑混凝土前应进行钢筋隐蔽工程验收。"}},
        {"模板", "模板安装、支撑与拆除",
            {"1. 模板及支架应具有足够的承载力、刚度和稳定性。", "2. 模板接缝应严密，不应漏浆。",
                "3. 跨度不小于4m的梁、板，模板应按设计要求起拱。",
                "4. 每100m^2模板面积抽查一处，检查轴线位置和截面尺寸。",
                "5. 底模拆除时的混凝土强度应符合设计和规范要求。"}},
        {"混凝土", "混凝土浇筑、取样与养护",
            {"1. 混凝土浇筑前应清除模板内杂物，并浇水湿润。", "2. 混凝土应分层浇筑、振捣密实，不得漏振。",
                "3. 每拌制100盘且不超过100m^3的同配合比混凝土，取样不得少于一次。",
                "4. 混凝土浇筑完毕后12h以内应覆盖并保湿养护。", "5. 养护时间不少于7d，掺外加剂的不少于14d。"}},
        {"现浇结构", "现浇结构外观质量与尺寸偏差",
            {"1. 现浇结构的外观质量不应有严重缺陷。", "2. 出现一般缺陷时应由施工单位按技术处理方案处理。",
                "3. 现浇结构不应有影响结构性能和使用功能的尺寸偏差。",
                "4. 大体积混凝土每500m^3抽查一处，检查截面尺寸和表面平整度。", "5. 处理后的部位应重新检查验收。"}},
    };
    for (const Disclosure &d : disclosures) {
        QStringList lines;
        for (const char *line : d.lines)
            lines.append(u(line));
        // Every line ends with its line break: the writer leaves out what follows the last one.
        const QString text = QLatin1Char('^') + u(d.summary) + QLatin1Char('^') + lines.join(QStringLiteral("\r\n"))
            + QStringLiteral("\r\n");
        store.setDisclosure(u(d.subItem), text.toUtf8());
    }
}

// The "floor" key holds the kind of the entry, either "floor" or "element", while the text to show
// is in "name". Five floors and four elements give nine objects.
QList<QJsonObject> commonPositions()
{
    QList<QJsonObject> out;
    const char *const floors[] = {"基础", "1层", "2层", "3层", "屋面"};
    for (const char *name : floors)
        out.append(QJsonObject {{"floor", "floor"}, {"isParent", "0"}, {"name", u(name)}});
    const char *const elements[] = {"柱", "梁", "板", "剪力墙"};
    for (const char *name : elements)
        out.append(QJsonObject {{"floor", "element"}, {"isParent", "0"}, {"name", u(name)}});
    return out;
}

} // namespace

QString discipline()
{
    return u("建筑工程");
}

QString province()
{
    return u("北京市");
}

QString rootId()
{
    return QStringLiteral("demo-root");
}

QStringList provinces()
{
    // The position in this list is part of the template root ids, so reordering it changes the ids
    // that rootId(province, discipline) gives.
    static const char *const kNames[] = {"河北省", "山西省", "内蒙古自治区", "辽宁省", "吉林省", "黑龙江省", "上海市",
        "江苏省", "浙江省", "安徽省", "福建省", "江西省", "山东省", "河南省", "湖南省", "广东省", "广西壮族自治区",
        "海南省", "重庆市", "四川省", "贵州省", "云南省", "西藏自治区", "陕西省", "甘肃省", "青海省", "宁夏回族自治区",
        "新疆维吾尔自治区", "香港特别行政区", "澳门特别行政区", "台湾省", "北京市", "天津市", "湖北省"};
    QStringList out;
    for (const char *name : kNames)
        out.append(u(name));
    return out;
}

QStringList disciplines()
{
    static const char *const kNames[]
        = {"建筑工程", "市政工程", "园林工程", "安全工程", "人防工程", "节能工程", "安装工程"};
    QStringList out;
    for (const char *name : kNames)
        out.append(u(name));
    return out;
}

QString rootId(const QString &province, const QString &discipline)
{
    // The default pair keeps the plain id, so the root that install() builds first is found both
    // with and without arguments.
    if (province == demolibrary::province() && discipline == demolibrary::discipline())
        return rootId();
    // A name that is not in the list gives -1. The empty province that install() adds relies on
    // this: with the first discipline its id is "demo-root-p-1-d0", apart from "demo-root-p0-d0"
    // of the first province.
    const int p = provinces().indexOf(province);
    return QStringLiteral("demo-root-p%1-d%2").arg(p).arg(disciplines().indexOf(discipline));
}

QString projectId()
{
    return QStringLiteral("demo-project");
}

QString defaultFolder()
{
    // The macro comes from the build and must expand to a string literal, as QStringLiteral takes
    // nothing else.
    return QStringLiteral(YDK_TEMPLATE_LIBRARY_DIR);
}

// Returns false when index.json or a template file cannot be read. The roots, the project and all
// that follows are added only after every template file has been read, but files read before the
// failing one are already in the store.
bool install(DocumentStore &store, const QString &userId, const QString &folder, QString *error)
{
    const QDir dir(folder);
    QByteArray indexBytes;
    if (!readAll(dir.filePath(QStringLiteral("index.json")), &indexBytes))
        return fail(error, QStringLiteral("no index.json in ") + folder);
    // Text that does not parse gives an empty object, not an error: the root then has only its top
    // node.
    const QJsonObject index = QJsonDocument::fromJson(indexBytes).object();

    DocumentStore::TemplateRoot root;
    root.id = rootId();
    root.name = index.value(QLatin1String("root")).toString();
    root.discipline = discipline();
    root.province = province();
    root.date = QDate(2024, 3, 1);
    DocumentStore::Node top;
    top.treeId = QStringLiteral("demo-n0");
    // The program finds a project's standard by its top-level node's name: the disclosure and
    // the project works read the national standard's divisions only under such a node.
    top.nodeName = QStringLiteral("GB50300-2013 ") + root.name;
    root.nodes.append(top);

    // Folders by path, each under its parent path (the root for the first level).
    QHash<QString, QString> folderIds;
    // One counter runs through folders and templates: with three folders, the first template gets
    // 4. Templates therefore sort after all folders.
    int order = 0;
    for (const QJsonValue &value : index.value(QLatin1String("folders")).toArray()) {
        const QJsonObject f = value.toObject();
        const QString path = f.value(QLatin1String("path")).toString();
        // For "a/b/c" the name is "c" and the parent path "a/b". Without a slash the index is -1,
        // so mid(0) keeps the whole path and the node hangs under the top one. The index must list
        // a parent before its children, or the lookup finds no id.
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        DocumentStore::Node node;
        // The path is inserted only further down, so the size is still the number of earlier
        // folders and the first one becomes "demo-f1".
        node.treeId = QStringLiteral("demo-f%1").arg(folderIds.size() + 1);
        node.nodeName = path.mid(slash + 1);
        node.parentId = slash < 0 ? top.treeId : folderIds.value(path.left(slash));
        node.searchTag = f.value(QLatin1String("searchTag")).toString();
        node.orderIndex = ++order;
        folderIds.insert(path, node.treeId);
        root.nodes.append(node);
    }
    for (const QJsonValue &value : index.value(QLatin1String("templates")).toArray()) {
        const QJsonObject t = value.toObject();
        const QString id = t.value(QLatin1String("id")).toString();
        QByteArray file;
        if (!readAll(dir.filePath(t.value(QLatin1String("file")).toString()), &file))
            return fail(error, QStringLiteral("cannot read the file of ") + id);
        DocumentStore::Node node;
        node.treeId = QStringLiteral("demo-t-") + id;
        node.nodeName = t.value(QLatin1String("name")).toString();
        node.parentId = folderIds.value(t.value(QLatin1String("folder")).toString());
        node.searchTag = t.value(QLatin1String("searchTag")).toString();
        node.modelId = id;
        // This value marks a node that stands for a template; installTables() makes tables from
        // just these nodes.
        node.nodeType = 1;
        node.orderIndex = ++order;
        root.nodes.append(node);
        store.setTemplateFile(id, file);
    }
    // Relations name their templates as the index does.
    QHash<QString, QString> names;
    // The names are collected in a pass of their own because a relation may point to a template
    // listed later in the index.
    for (const QJsonValue &value : index.value(QLatin1String("templates")).toArray())
        names.insert(value[QLatin1String("id")].toString(), value[QLatin1String("name")].toString());
    for (const QJsonValue &value : index.value(QLatin1String("templates")).toArray()) {
        const QJsonObject t = value.toObject();
        // Each template has two separate lists: false reads userRelations, true reads
        // closeRelations, and the same flag tells the store which one it gets. Empty lists are not
        // stored.
        for (const bool close : {false, true}) {
            DocumentStore::Relations relations;
            const char *key = close ? "closeRelations" : "userRelations";
            for (const QJsonValue &related : t.value(QLatin1String(key)).toArray())
                relations.append({related.toString(), names.value(related.toString())});
            if (!relations.isEmpty())
                store.setTemplateRelations(t.value(QLatin1String("id")).toString(), relations, close);
        }
    }
    store.addTemplateRoot(root);
    // Every other choice of the new-project page gets the same library under a root of its own.
    QStringList allProvinces = provinces();
    // The empty province stands for a choice without one. With it there are 35 provinces and 7
    // disciplines, so 245 pairs: the one already added and 244 copies.
    allProvinces.append(QString());
    for (const QString &p : qAsConst(allProvinces)) {
        for (const QString &d : disciplines()) {
            if (p == root.province && d == root.discipline)
                continue;
            // Only the id, province and discipline change; the copy keeps the name, date and
            // nodes, so the node ids are the same under every root.
            DocumentStore::TemplateRoot other = root;
            other.id = rootId(p, d);
            other.province = p;
            other.discipline = d;
            store.addTemplateRoot(other);
        }
    }

    DocumentStore::Project project;
    project.id = projectId();
    project.userId = userId;
    project.discipline = root.discipline;
    project.province = root.province;
    project.created = QDateTime(QDate(2024, 3, 4), QTime(9, 0));
    project.updated = project.created;
    project.infos = projectInfos();
    project.name = project.infos.first().second;
    // Taken by value, since the ids are rewritten for the project while the nodes of the root stay
    // as they are.
    for (DocumentStore::Node node : qAsConst(root.nodes)) {
        // Node and parent get the same prefix, which keeps the tree connected: "demo-f1" becomes
        // "demo-project-demo-f1". The parent "0" means no parent and stays bare. modelId is not
        // changed, so the node still leads to its template file.
        node.treeId = project.id + QLatin1Char('-') + node.treeId;
        if (node.parentId != QLatin1String("0"))
            node.parentId = project.id + QLatin1Char('-') + node.parentId;
        project.tree.append(node);
    }
    store.addProject(project);

    int n = 0;
    for (const Person &p : kPeople) {
        // The entries of a braced list are evaluated from left to right, so the increment in the
        // first one is done before phone and order_index read n. The first contact thus has 1 in
        // all three places, padded to 0001 in the phone number.
        store.addContact(project.id,
            QJsonObject {{"cantactId", QStringLiteral("demo-contact-%1").arg(++n)}, {"comType", u(p.unitType)},
                {"company", u(p.company)}, {"contactName", u(p.name)}, {"isDefault", p.isDefault},
                {"position", u(p.position)}, {"phone", QStringLiteral("1380000%1").arg(n, 4, 10, QLatin1Char('0'))},
                {"memo", QString()}, {"order_index", n}, {"tagName", QLatin1String(p.tag)}, {"isChanged", false},
                {"isDel", false}});
    }
    store.setCommonPositions(project.id, commonPositions());
    DocumentStore::Work work;
    work.id = QStringLiteral("demo-work-1");
    work.projectId = project.id;
    // The three names follow one branch of divisionTree(), and the position joins a floor and an
    // element from commonPositions(), so the work refers to entries the store also holds.
    work.division = u("主体结构");
    work.subDivision = u("混凝土结构");
    work.breakDown = u("钢筋");
    work.workPosition = u("1层柱");
    // As the program sends a work without tables: dates in the wire form, "null" for the rest.
    work.createDate = QStringLiteral("2024-03-05 08:30:00");
    work.endDate = QStringLiteral("2024-03-20 00:00:00");
    work.tableId = QStringLiteral("null");
    work.relationTables = QStringLiteral("null");
    store.addWork(work);
    // The country-wide tree is stored under 1 and those of the provinces under 0, all with the
    // same content.
    store.setDivisionTree(1, u("全国"), divisionTree());
    for (const QString &p : provinces())
        store.setDivisionTree(0, p, divisionTree());
    installDisclosures(store);
    return true;
}

// Returns how many tables were added, which is 0 when the project is not there. Nodes whose table
// exists are passed over, so a repeated call does not add them again.
int installTables(DocumentStore &store)
{
    const DocumentStore::Project *project = store.project(projectId());
    if (!project)
        return 0;
    int added = 0;
    for (const DocumentStore::Node &node : project->tree) {
        if (node.nodeType != 1 || store.table(node.modelId))
            continue;
        DocumentStore::Table table;
        // The tree's table nodes already name their table by this id.
        table.id = node.modelId;
        table.projectId = project->id;
        table.name = node.nodeName;
        table.orderIndex = QString::number(node.orderIndex);
        table.templateId = node.modelId;
        table.parentId = node.parentId;
        table.searchTag = node.searchTag;
        // The table starts with the bytes of its template, which install() stored under the same
        // id.
        table.file = store.templateFile(node.modelId);
        store.addTable(table);
        ++added;
    }
    return added;
}

// projectInfos() and installWeather() both use this name, so the weather is filed under the city
// the project states.
QString city()
{
    return QStringLiteral("北京市");
}

QList<QDate> weatherDates()
{
    return {QDate(2019, 3, 5), QDate(2026, 3, 2), QDate(2026, 3, 3)};
}

void installWeather(WeatherStore &store)
{
    static const char *const kSkies[] = {"晴", "多云", "小雨"};
    int i = 0;
    // The values depend on the position of the day in the list, not on its date, so reordering
    // weatherDates() moves them to other days.
    for (const QDate &day : weatherDates()) {
        // The lows are -2, -1 and 0 for the three days and the highs lie 10 above them: 8, 9 and
        // 10.
        const int low = -2 + i;
        // The night takes the sky after the day's, wrapping around at the end: the third day has
        // the third sky by day and the first by night.
        store.setDay(city(), day,
            {{"day_ph", u(kSkies[i % 3])}, {"night_ph", u(kSkies[(i + 1) % 3])}, {"day_wind_power", u("3级")},
                {"day_wind_dir", u("北风")}, {"night_wind_power", u("2级")}, {"night_wind_dir", u("西北风")},
                {"high_temperature", QStringLiteral("%1℃").arg(low + 10)},
                {"low_temperature", QStringLiteral("%1℃").arg(low)}});
        // One value for each hour below. The first day gives -2, 2, 8 and 4, so the reading at 02
        // equals the day's low and the one at 14 its high.
        const int temperatures[] = {low, low + 4, low + 10, low + 6};
        const char *const hours[] = {"02", "08", "14", "20"};
        for (int h = 0; h < 4; ++h) {
            // The ISO date and the hour make a time such as "2019-03-05 02:00:00". The hours are
            // kept as text to preserve the leading zero.
            const QString time = day.toString(Qt::ISODate) + QStringLiteral(" %1:00:00").arg(QLatin1String(hours[h]));
            const QString temperature = QString::number(temperatures[h]) + u("摄氏度");
            store.addObservation(city(), day, {{"create_date", time}, {"temperature", temperature}});
        }
        ++i;
    }
}

} // namespace demolibrary
