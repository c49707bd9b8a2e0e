#include "YDKContactUnits.h"

#include "YDKProjectRecords.h"

namespace {

struct Unit
{
    const char *type;
    const char *key;
    QStringList YDKProjectDetails::*names;
    QStringList YDKProjectDetails::*tags;
    QList<bool> YDKProjectDetails::*changed;
    QStringList roles;
};

const QList<Unit> &units()
{
    // Survey, design and testing units offer one role named after the first two characters of
    // the type; the quality supervision unit's is written out.
    static const QList<Unit> list = {
        {"施工单位", "construction-company", &YDKProjectDetails::constructionCompany,
            &YDKProjectDetails::constructionCompanyTag, &YDKProjectDetails::constructionCompanyChanged,
            {QStringLiteral("项目经理"), QStringLiteral("项目负责人"), QStringLiteral("专业工长(施工员)"),
                QStringLiteral("项目技术负责人"), QStringLiteral("项目专业技术负责人"),
                QStringLiteral("项目专业质检员"), QStringLiteral("项目质量负责人"), QStringLiteral("试验员")}},
        {"建设单位", "building-company", &YDKProjectDetails::buildingCompany, &YDKProjectDetails::buildingCompanyTag,
            &YDKProjectDetails::buildingCompanyChanged,
            {QStringLiteral("(建设)项目负责人"), QStringLiteral("(建设)项目技术负责人"),
                QStringLiteral("(建设)项目专业负责人")}},
        {"监理单位", "supervisor-company", &YDKProjectDetails::supervisorCompany,
            &YDKProjectDetails::supervisorCompanyTag, &YDKProjectDetails::supervisorCompanyChanged,
            {QStringLiteral("总监理工程师"), QStringLiteral("专业监理工程师"), QStringLiteral("监理工程师")}},
        {"分包单位", "subcontractor-company", &YDKProjectDetails::subContractorCompany,
            &YDKProjectDetails::subContractorCompanyTag, &YDKProjectDetails::subContractorCompanyChanged,
            {QStringLiteral("(分包)单位技术负责人"), QStringLiteral("(分包)项目负责人"),
                QStringLiteral("(分包)项目技术负责人"), QStringLiteral("(分包)项目专业质检员"),
                QStringLiteral("(分包)专业工长(施工员)"), QStringLiteral("(分包)施工班组长")}},
        {"勘察单位", "survey-company", &YDKProjectDetails::surveyCompany, &YDKProjectDetails::surveyCompanyTag,
            &YDKProjectDetails::surveyCompanyChanged, {QStringLiteral("(勘察)项目负责人")}},
        {"设计单位", "design-company", &YDKProjectDetails::designCompany, &YDKProjectDetails::designCompanyTag,
            &YDKProjectDetails::designCompanyChanged, {QStringLiteral("(设计)项目负责人")}},
        {"试验单位", "experiment-company", &YDKProjectDetails::experimentCompany,
            &YDKProjectDetails::experimentCompanyTag, &YDKProjectDetails::experimentCompanyChanged,
            {QStringLiteral("(试验)项目负责人")}},
        {"质量监督单位", "quality-supervision-company", &YDKProjectDetails::qualitySupervisionCompany,
            &YDKProjectDetails::qualitySupervisionCompanyTag, &YDKProjectDetails::qualitySupervisionCompanyChanged,
            {QStringLiteral("(质监)项目负责人")}},
    };
    return list;
}

const Unit *findUnit(const QString &unitType)
{
    for (const Unit &unit : units()) {
        if (unitType == QString::fromUtf8(unit.type))
            return &unit;
    }
    return nullptr;
}

} // namespace

namespace YDKContactUnits {

QStringList unitTypes()
{
    QStringList out;
    for (const Unit &unit : units())
        out << QString::fromUtf8(unit.type);
    return out;
}

QString typeKey(const QString &unitType)
{
    const Unit *unit = findUnit(unitType);
    return unit ? QString::fromLatin1(unit->key) : QString();
}

QStringList roles(const QString &unitType)
{
    const Unit *unit = findUnit(unitType);
    return unit ? unit->roles : QStringList {QString()};
}

QString roleTagKey(const QString &role)
{
    // The keys the table filling reads participants' tags by.
    static const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("项目经理"), QStringLiteral("project-manager")},
        {QStringLiteral("专业工长(施工员)"), QStringLiteral("professional-foreman")},
        {QStringLiteral("项目技术负责人"), QStringLiteral("technical-director")},
        {QStringLiteral("项目质量负责人"), QStringLiteral("quality-director")},
    };
    for (const auto &key : keys) {
        if (key.first == role)
            return key.second;
    }
    return QString();
}

UnitLists unitLists(YDKProjectDetails &details, const QString &unitType)
{
    const Unit *unit = findUnit(unitType);
    if (!unit)
        return {};
    return {&(details.*unit->names), &(details.*unit->tags), &(details.*unit->changed)};
}

QStringList unitNames(const YDKProjectDetails &details, const QString &unitType)
{
    const Unit *unit = findUnit(unitType);
    return unit ? details.*unit->names : QStringList();
}

} // namespace YDKContactUnits
