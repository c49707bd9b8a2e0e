// The plain records the document service's replies turn into: projects, template roots,
// overview details, directory nodes, works, positions, contacts and bindings. Value types;
// only the directory node info copies with a rule of its own (see below).
#pragma once

#include "GObjectList.h"
#include "YDKRegion.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <iterator>

using GString = QString;

struct YDKDirectoryTreeNodeInfo;

struct YDKProjectRoot
{
    QString model_tree_id;
    QString node_name;
    QDate root_id_time;
};

struct YDKProjectInfo
{
    YDKRegion location = -1;
    int hy = -1;
    QString city;
    QString userId;
    QString proId;
    QString proName;
    QDateTime createDateStr;
    QDateTime update_date;
    QList<YDKProjectRoot> roots;
    // The directory tree a project creation filled; null for every other record. Shared, so a
    // copied record never frees it twice; the opening of the new project takes it.
    QSharedPointer<QList<YDKDirectoryTreeNodeInfo>> treeNodes;
    int infoState = 1;
    int infoType = 0;
    int infoFlag = 0;
};

// The user's project list: owns its records.
using YDKProjectInfoList = GObjectList<YDKProjectInfo>;
using YDKProjectInfoListPtr = QSharedPointer<YDKProjectInfoList>;
// Template roots as the service lists them: owns its records.
using YDKProjectRootList = GObjectList<YDKProjectRoot>;

struct YDKProjectDetails
{
    QString proId;
    QString projectName = QStringLiteral("");
    QString projectAddress;
    QString projectCity;
    QString constructionArea = QStringLiteral("");
    QString structureType = QStringLiteral("框架结构");
    QString baseType = QStringLiteral("满堂（筏板）基础");
    QString constructionPermit = QStringLiteral("");
    int detailsState = 1;
    // Eight participating units, three parallel lists each: names, tags, changed flags.
    QStringList constructionCompany;
    QStringList constructionCompanyTag;
    QList<bool> constructionCompanyChanged;
    QStringList subContractorCompany;
    QStringList subContractorCompanyTag;
    QList<bool> subContractorCompanyChanged;
    QStringList buildingCompany;
    QStringList buildingCompanyTag;
    QList<bool> buildingCompanyChanged;
    QStringList designCompany;
    QStringList designCompanyTag;
    QList<bool> designCompanyChanged;
    QStringList supervisorCompany;
    QStringList supervisorCompanyTag;
    QList<bool> supervisorCompanyChanged;
    QStringList surveyCompany;
    QStringList surveyCompanyTag;
    QList<bool> surveyCompanyChanged;
    QStringList experimentCompany;
    QStringList experimentCompanyTag;
    QList<bool> experimentCompanyChanged;
    QStringList qualitySupervisionCompany;
    QStringList qualitySupervisionCompanyTag;
    QList<bool> qualitySupervisionCompanyChanged;
    bool isEmpty = true;
};

// Each unit's key in cell configurations, in unit order; a unit's tags are its key followed by
// a number.
inline const char *const kProjectUnitKeys[] = {"construction-company", "subcontractor-company", "building-company",
    "design-company", "supervisor-company", "survey-company", "experiment-company", "quality-supervision-company"};

// Each unit's caption (a contact's unit type) and its three parallel lists in the details, in
// the order of kProjectUnitKeys: entry i of the tags and flags belongs to name i.
struct YDKProjectUnit
{
    const char *caption;
    QStringList YDKProjectDetails::*names;
    QStringList YDKProjectDetails::*tags;
    QList<bool> YDKProjectDetails::*changed;
};

inline constexpr YDKProjectUnit kProjectUnits[] = {
    {"施工单位", &YDKProjectDetails::constructionCompany, &YDKProjectDetails::constructionCompanyTag,
        &YDKProjectDetails::constructionCompanyChanged},
    {"分包单位", &YDKProjectDetails::subContractorCompany, &YDKProjectDetails::subContractorCompanyTag,
        &YDKProjectDetails::subContractorCompanyChanged},
    {"建设单位", &YDKProjectDetails::buildingCompany, &YDKProjectDetails::buildingCompanyTag,
        &YDKProjectDetails::buildingCompanyChanged},
    {"设计单位", &YDKProjectDetails::designCompany, &YDKProjectDetails::designCompanyTag,
        &YDKProjectDetails::designCompanyChanged},
    {"监理单位", &YDKProjectDetails::supervisorCompany, &YDKProjectDetails::supervisorCompanyTag,
        &YDKProjectDetails::supervisorCompanyChanged},
    {"勘察单位", &YDKProjectDetails::surveyCompany, &YDKProjectDetails::surveyCompanyTag,
        &YDKProjectDetails::surveyCompanyChanged},
    {"试验单位", &YDKProjectDetails::experimentCompany, &YDKProjectDetails::experimentCompanyTag,
        &YDKProjectDetails::experimentCompanyChanged},
    {"质量监督单位", &YDKProjectDetails::qualitySupervisionCompany, &YDKProjectDetails::qualitySupervisionCompanyTag,
        &YDKProjectDetails::qualitySupervisionCompanyChanged},
};
static_assert(std::size(kProjectUnits) == std::size(kProjectUnitKeys), "one entry per unit key");

// One folder or table of a project's directory tree. Copying sets displayName to the source's
// nodeName: a copy is always shown under the node's own name.
struct YDKDirectoryTreeNodeInfo
{
    YDKDirectoryTreeNodeInfo() = default;
    YDKDirectoryTreeNodeInfo(const YDKDirectoryTreeNodeInfo &other);
    YDKDirectoryTreeNodeInfo &operator=(const YDKDirectoryTreeNodeInfo &other);

    QString treeId;
    QString nodeName;
    QString parentId;
    QString iconPath;
    QString modelId;
    QString tableId;
    QString tableName;
    QString searchTag;
    QString displayName;
    int orderIndex = 0;
    int treeType = 0;
    int tableCounter = 0;
    bool visible = false;
    bool marked = false;
    bool notImported = false;
};

struct YDKProjWorkInfo
{
    QString id;
    QString Division;
    QString SubDivision;
    QString BreakDown;
    QString WorkPosition;
    QDateTime create_date;
    QDateTime end_date;
    QStringList RelationTables;
    QString pro_id;
    QString table_id;
    bool visible = false;
};

// What the work editor or a works-list row did with a work, as the works list applies it.
enum ENEditOKSignal {
    NewWorkWithTables = 0,
    NewWork = 1,
    ClosedUnchanged = 2,
    WorkDeleted = 3,
    WorkUpdated = 4,
};

struct YDKPosition
{
    int posType = 0;
    bool posState = true;
    QString pro_id = QStringLiteral("");
    QString id = QStringLiteral("");
    QString WorkPosition = QStringLiteral("");
};

struct YDKContactInfo
{
    QString cantactId;
    QString proId;
    QString comType = QStringLiteral("");
    QString company = QStringLiteral("");
    QString contactName = QStringLiteral("");
    QString position = QStringLiteral("");
    QString phone = QStringLiteral("");
    QString QQ = QStringLiteral("");
    QString Mail = QStringLiteral("");
    QString memo = QStringLiteral("");
    int order_index = 0;
    bool isDefault = false;
    QString tagName = QStringLiteral("");
    bool isChanged = false;
};

// A project's contacts: owns its records.
using YDKContactList = GObjectList<YDKContactInfo>;
using YDKContactListPtr = QSharedPointer<YDKContactList>;

struct ProjBindInfo
{
    int operate_type = 0;
    QString bind_text;
    QString company_id;
};
