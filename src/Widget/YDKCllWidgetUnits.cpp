// Participating units and signatures: unit cells bound to the project's companies, signature
// cells bound to its contacts, and typed names that become new companies or contacts.
#include "YDKCllWidget.h"

#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKWidgetLog.h"

#include "QAxWidget.h"

#include <iterator>

namespace {

// Positions in kProjectUnitKeys and kProjectUnits.
enum UnitIndex { Construction, Subcontractor, Building, Design, Supervisor, Survey, Experiment, QualitySupervision };

struct Role
{
    const char *key;
    UnitIndex unit;
    const char *position;
};

// In the order keys are tested: the first role key a cell's key begins with decides.
const Role kRoles[] = {
    {"project-manager", Construction, "项目经理"},
    {"professional-foreman", Construction, "专业工长(施工员)"},
    {"technical-director", Construction, "项目技术负责人"},
    {"quality-director", Construction, "项目质量负责人"},
    {"project-director", Construction, "项目负责人"},
    {"professional-technical-director", Construction, "项目专业技术负责人"},
    {"quality-inspector", Construction, "项目专业质检员"},
    {"tester", Construction, "试验员"},
    {"supervision-engineer", Supervisor, "总监理工程师"},
    {"professional-supervision-engineer", Supervisor, "专业监理工程师"},
    {"construction-project-manager", Building, "(建设)项目负责人"},
    {"construction_technical-director", Building, "(建设)项目技术负责人"},
    {"construction-professional-technical-director", Building, "(建设)项目专业负责人"},
    {"unit-technical-director", Subcontractor, "(分包)单位技术负责人"},
    {"subcontracting-project-manager", Subcontractor, "(分包)项目负责人"},
    {"subcontracting-technical-director", Subcontractor, "(分包)项目技术负责人"},
    {"subcontracting-quality-inspector", Subcontractor, "(分包)项目专业质检员"},
    {"subcontracting-professional-foreman", Subcontractor, "(分包)专业工长(施工员)"},
    {"survey-project-manager", Survey, "(勘察)项目负责人"},
    {"design-project-manager", Design, "(设计)项目负责人"},
    {"experiment-project-manager", Experiment, "(试验)项目负责人"},
    {"supervisor-project-manager", QualitySupervision, "(质监)项目负责人"},
};

// The project's own particulars; with the unit keys they make the project-unit keys.
const char *const kProjectAttributeKeys[]
    = {"project-name", "project-addressn", "construction-area", "structure-type", "base-type", "construction-permit"};

// The unit whose key the cell's key begins with (letter case counts); -1 for none.
int unitOfKey(const QString &key)
{
    for (int i = 0; i < int(std::size(kProjectUnitKeys)); ++i) {
        if (key.startsWith(QLatin1String(kProjectUnitKeys[i])))
            return i;
    }
    return -1;
}

const Role *roleOfKey(const QString &key)
{
    for (const Role &role : kRoles) {
        if (key.startsWith(QLatin1String(role.key)))
            return &role;
    }
    return nullptr;
}

QStringList roleKeysOfUnit(int unit)
{
    QStringList keys;
    for (const Role &role : kRoles) {
        if (role.unit == unit)
            keys << QLatin1String(role.key);
    }
    return keys;
}

QString withoutTrailingDigits(QString text)
{
    while (!text.isEmpty() && text.back() >= QLatin1Char('0') && text.back() <= QLatin1Char('9'))
        text.chop(1);
    return text;
}

// A fresh tag of the unit: its key and the number after its tags. A number some tag already
// carries is skipped, so two companies never share a tag when the lists were made elsewhere.
QString newUnitTag(int unit, const QStringList &tags)
{
    const QString key = QLatin1String(kProjectUnitKeys[unit]);
    for (int n = tags.size() + 1;; ++n) {
        const QString tag = key + QString::number(n);
        if (!tags.contains(tag))
            return tag;
    }
}

// The configuration's own record of the cell an edit handed out as a copy, so that its value
// and userChanged change where later steps read them.
YDKCllWidget::FillingRule *configRecord(YDKCllConfig &config, const YDKCllWidget::FillingRule &record)
{
    for (int i = 0; i < config.fillingRuleCount(); ++i) {
        YDKCllWidget::FillingRule &candidate = config.fillingRuleAt(i);
        if (candidate.column == record.column && candidate.row == record.row && candidate.sheet == record.sheet
            && candidate.name == record.name)
            return &candidate;
    }
    return nullptr;
}

} // namespace

bool YDKCllWidget::isProjectUnitKey(const QString &key) const
{
    QString bare;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            bare += c;
    }
    for (const char *attribute : kProjectAttributeKeys) {
        if (bare == QLatin1String(attribute))
            return true;
    }
    for (const char *unit : kProjectUnitKeys) {
        if (bare == QLatin1String(unit))
            return true;
    }
    return false;
}

void YDKCllWidget::fillUnitCell(const FillingRule &record)
{
    const int unit = unitOfKey(record.name);
    if (unit < 0 || !m_project || !m_project->projectData())
        return;
    const YDKProjectDetails details = m_project->projectData()->projectDetails();
    const QStringList &names = details.*kProjectUnits[unit].names;
    const QList<bool> &changed = details.*kProjectUnits[unit].changed;
    const int i = (details.*kProjectUnits[unit].tags).indexOf(record.name);
    if (i < 0 || i >= names.size() || i >= changed.size() || !changed.at(i))
        return;
    m_control->dynamicCall(
        "SetCellString(int, int, int, QString)", record.column, record.row, record.sheet, names.at(i));
    m_cllConfig->setElementValue(record.name, names.at(i), record.userChanged);
}

void YDKCllWidget::applyFillingEdit(const FillingRule &edited, QString &text)
{
    applyFillingText(edited, text, true);
}

void YDKCllWidget::applyFillingText(const FillingRule &edited, QString &text, bool registers)
{
    FillingRule copy = edited;
    FillingRule *live = configRecord(*m_cllConfig, edited);
    FillingRule &record = live ? *live : copy;
    QString options = record.dropList;
    if (options.endsWith(QLatin1Char('\n')))
        options.chop(1);
    bool found = false;
    bool offered = false;
    for (const QString &option : options.split(QLatin1Char('\n'))) {
        offered = offered || option.compare(text, Qt::CaseInsensitive) == 0;
        matchFillingOption(record, text, option, found);
        if (found)
            return;
    }
    const QString key = record.name;
    m_cllConfig->setElementValue(key, text, true);
    record.value = text;
    record.userChanged = true;
    // An offered company that has no tag of its own stays the user's text: registering it again
    // would only give the unit the same name twice.
    const int unit = unitOfKey(key);
    if (offered && unit >= 0 && isProjectUnitKey(key) && m_project && m_project->projectData()
        && (m_project->projectData()->projectDetails().*kProjectUnits[unit].names).contains(text)) {
        qCDebug(lcWidget) << "company without a tag left unbound:" << key << text;
        return;
    }
    if (!registers)
        return;
    const QString tag = registerParticipant(key, text);
    if (!tag.isEmpty())
        m_unitsRegistered.insert({record.column, record.row, record.sheet}, {unit, text, tag, true});
}

void YDKCllWidget::followRegisteredUnit(const FillingRule &record, const QString &text)
{
    auto it = m_unitsRegistered.find({record.column, record.row, record.sheet});
    if (it == m_unitsRegistered.end())
        return;
    RegisteredUnit &made = *it;
    if (made.standing && made.name != text) {
        made.standing = !dropUnit(made.unit, made.name, made.tag);
    } else if (!made.standing && made.name == text) {
        // A redo brings the company back: it is the project's again.
        const QString tag = registerParticipant(record.name, text);
        made.standing = !tag.isEmpty();
        if (made.standing)
            made.tag = tag;
    }
}

bool YDKCllWidget::dropUnit(int unit, const QString &name, const QString &tag)
{
    if (!m_project || !m_project->projectData())
        return false;
    // Another cell chose it meanwhile: taking it back would leave that cell bound to nothing.
    if (m_project->projectData()->unitTakenUp(tag))
        return false;
    YDKProjectDetails details = m_project->projectData()->projectDetails();
    QStringList &names = details.*kProjectUnits[unit].names;
    QStringList &tags = details.*kProjectUnits[unit].tags;
    QList<bool> &changed = details.*kProjectUnits[unit].changed;
    const int at = tags.indexOf(tag);
    if (at < 0 || names.value(at) != name)
        return true; // no longer there: nothing to take back
    names.removeAt(at);
    tags.removeAt(at);
    if (at < changed.size())
        changed.removeAt(at);
    const QString projectId = m_project->projectData()->projectInfo().proId;
    if (YDKServerManager::instance()->updateProjInfos(projectId, details) != 1) {
        qCWarning(lcWidget) << "the service kept a company the user took back" << projectId << name;
        return false;
    }
    m_project->projectData()->setProjectDetails(details);
    return true;
}

void YDKCllWidget::matchFillingOption(FillingRule &record, const QString &text, const QString &option, bool &found)
{
    if (option.compare(text, Qt::CaseInsensitive) != 0)
        return;
    if (isProjectUnitKey(record.name)) {
        bindUnitName(record, text, found);
        return;
    }
    const YDKContactListPtr contacts
        = m_project && m_project->projectData() ? m_project->projectData()->contacts() : YDKContactListPtr();
    if (!contacts)
        return;
    const QString role = withoutTrailingDigits(record.name);
    for (const YDKContactInfo *contact : *contacts) {
        if (!contact)
            continue;
        const QString tag = withoutTrailingDigits(contact->tagName);
        if (tag.compare(role, Qt::CaseInsensitive) != 0 || contact->contactName.compare(text, Qt::CaseInsensitive) != 0)
            continue;
        m_cllConfig->renameElement(record.name, tag, text, false);
        record.value = text;
        record.userChanged = false;
        found = true;
        return;
    }
}

void YDKCllWidget::bindUnitName(FillingRule &record, const QString &text, bool &found)
{
    const int unit = unitOfKey(record.name);
    if (unit < 0 || !m_project || !m_project->projectData())
        return;
    const YDKProjectDetails details = m_project->projectData()->projectDetails();
    const QStringList &tags = details.*kProjectUnits[unit].tags;
    const int a = (details.*kProjectUnits[unit].names).indexOf(text);
    // The tag at the name's own position: dropping empty tags first would bind the cell to
    // another company.
    if (a < 0 || a >= tags.size() || tags.at(a).isEmpty())
        return;
    m_cllConfig->renameElement(record.name, tags.at(a), text, false);
    m_project->projectData()->noteUnitTakenUp(tags.at(a));
    record.value = text;
    found = true;
}

QString YDKCllWidget::registerParticipant(const QString &key, const QString &text)
{
    if (text.isEmpty() || !m_project || !m_project->projectData())
        return QString();
    YDKProjectDetails details = m_project->projectData()->projectDetails();
    const int unit = unitOfKey(key);
    if (unit >= 0) {
        QStringList &tags = details.*kProjectUnits[unit].tags;
        (details.*kProjectUnits[unit].names).append(text);
        tags.append(newUnitTag(unit, tags));
        (details.*kProjectUnits[unit].changed).append(false);
        updateUnitContacts(text, roleKeysOfUnit(unit));
    } else {
        addRoleContact(key, text);
    }
    YDKServerManager *client = YDKServerManager::instance();
    const QString projectId = m_project->projectData()->projectInfo().proId;
    // A failed fetch keeps what is cached: an empty list would hide every contact until the
    // project is opened again.
    if (const YDKContactListPtr contacts = client->getContactList(projectId))
        m_project->projectData()->setContacts(contacts);
    // The project keeps a new company only once the service has it: a refused one would be
    // offered in every table until the next opening and then be gone. The cell keeps the text.
    if (client->updateProjInfos(projectId, details) == 1) {
        m_project->projectData()->setProjectDetails(details);
        return unit >= 0 ? (details.*kProjectUnits[unit].tags).last() : QString();
    }
    qCWarning(lcWidget) << "the service did not store the project's units" << projectId << key << text;
    if (unit >= 0)
        reportFailure(QStringLiteral("参建单位“%1”保存失败,请检查网络后重试").arg(text));
    return QString();
}

void YDKCllWidget::updateUnitContacts(const QString &unitName, const QStringList &roleKeys)
{
    // Each contact update waits for the service: the count is read again for every record.
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
        const FillingRule record = m_cllConfig->fillingRuleAt(i);
        if (roleKeys.contains(withoutTrailingDigits(record.name)))
            updateContactCompany(record, roleKeys, unitName);
    }
}

void YDKCllWidget::updateContactCompany(FillingRule record, const QStringList &roleKeys, const QString &unitName)
{
    const QString cell
        = m_control->dynamicCall("GetCellString(int, int, int)", record.column, record.row, record.sheet).toString();
    if (cell.isEmpty() || !m_project || !m_project->projectData())
        return;
    const YDKContactListPtr contacts = m_project->projectData()->contacts();
    if (!contacts || contacts->isEmpty() || !contacts->at(0))
        return;
    YDKContactInfo *contact = contacts->at(0);
    if (roleKeys.contains(withoutTrailingDigits(contact->tagName))
        && contact->contactName.compare(cell, Qt::CaseInsensitive) == 0)
        contact->company = unitName;
    const YDKContactInfo sent = *contact;
    YDKServerManager::instance()->editContact(sent);
}

void YDKCllWidget::addRoleContact(const QString &key, const QString &text)
{
    const Role *role = roleOfKey(key);
    if (!role || !m_project || !m_project->projectData())
        return;
    const QString projectId = m_project->projectData()->projectInfo().proId;
    YDKContactInfo contact;
    contact.proId = projectId;
    contact.comType = QString::fromUtf8(kProjectUnits[role->unit].caption);
    contact.contactName = text;
    contact.position = QString::fromUtf8(role->position);
    contact.isChanged = false;
    const QLatin1String unitKey(kProjectUnitKeys[role->unit]);
    for (int i = 0; i < m_cllConfig->fillingRuleCount(); ++i) {
        const FillingRule record = m_cllConfig->fillingRuleAt(i);
        if (!record.name.startsWith(unitKey))
            continue;
        contact.company
            = m_control->dynamicCall("GetCellString(int, int, int)", record.column, record.row, record.sheet)
                  .toString();
        break;
    }
    YDKServerManager *client = YDKServerManager::instance();
    // A failed count is -1 and gives the number 0.
    const int holders = client->getContactListByPosition(projectId, contact.position);
    contact.tagName = QLatin1String(role->key) + QString::number(holders + 1);
    client->addContact(contact);
}
