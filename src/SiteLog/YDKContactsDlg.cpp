#include "YDKContactsDlg.h"

#include "YDKContactColumns.h"
#include "YDKContactMove.h"
#include "YDKContactTableItemDelegate.h"
#include "YDKContactUnits.h"
#include "YDKContactsPreviewDlg.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKSiteLogLog.h"

#include "RVNBaseUtils.h"
#include "RVNScrollStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace sitelog;

namespace {

// Loaded values beyond the nine cells.
enum LoadedValue { LoadedTag = ColumnCount, LoadedChanged };

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

QString flagText(bool flag)
{
    return flag ? kYes : kNo;
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringList cellTexts(const YDKContactInfo &c)
{
    return {c.comType, c.company, c.contactName, flagText(c.isDefault), c.position, c.phone, c.Mail, c.QQ, c.memo};
}

// The cached list in the order the editor shows it; the list is reordered in place.
void sortContacts(YDKContactList &list)
{
    std::vector<YDKContactInfo *> sorted(list.begin(), list.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const YDKContactInfo *a, const YDKContactInfo *b) {
        const int type = compareText(a->comType, b->comType);
        return type != 0 ? type > 0 : compareText(a->position, b->position) > 0;
    });
    for (int i = 0; i < int(sorted.size()); ++i) {
        int at = i;
        while (list.at(at) != sorted[std::size_t(i)])
            ++at;
        list.swap(i, at);
    }
}

// Where a role stands among the roles the unit types offer, for listing conflicts in the order
// the choosers show them; roles offered nowhere come last.
int roleRank(const QString &role)
{
    int rank = 0;
    for (const QString &type : YDKContactUnits::unitTypes()) {
        for (const QString &offered : YDKContactUnits::roles(type)) {
            if (offered == role)
                return rank;
            ++rank;
        }
    }
    return rank;
}

QPushButton *makeButton(const QString &text, const QString &objectName, QWidget *parent, const QString &icon = {})
{
    auto *button = icon.isEmpty() ? new QPushButton(text, parent) : new QPushButton(QIcon(icon), text, parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace

YDKContactsDlg::YDKContactsDlg(YDKProject *project, QWidget *parent)
    : YDKWidget(parent)
    , m_project(project)
    , m_model(new QStandardItemModel(this))
    , m_view(new QTableView)
    , m_placeholder(new QWidget)
{
    QPushButton *add
        = makeButton(QStringLiteral("添加"), QStringLiteral("sitesetting"), this, QStringLiteral("://add"));
    QPushButton *del
        = makeButton(QStringLiteral("删除"), QStringLiteral("sitesetting"), this, QStringLiteral("://del"));
    QPushButton *print
        = makeButton(QStringLiteral("打印通讯录"), QStringLiteral("sitesetting"), this, QStringLiteral("://paint"));
    QPushButton *ok = makeButton(QStringLiteral("确定"), QStringLiteral("pushButton"), this);
    QPushButton *cancel = makeButton(QStringLiteral("取消"), QStringLiteral("cancelButton"), this);
    connect(add, &QPushButton::clicked, this, &YDKContactsDlg::insertContact);
    connect(del, &QPushButton::clicked, this, &YDKContactsDlg::deleteContact);
    connect(print, &QPushButton::clicked, this, &YDKContactsDlg::printContacts);
    connect(ok, &QPushButton::clicked, this, &YDKContactsDlg::onBtnOk);
    connect(cancel, &QPushButton::clicked, this, &YDKContactsDlg::closeAllWidget);

    m_placeholder->setObjectName(QStringLiteral("contact"));
    m_view->setObjectName(QStringLiteral("contact"));
    QFont font = m_view->font();
    font.setFamily(QStringLiteral("EUDC"));
    m_view->setFont(font);
    m_view->setShowGrid(true);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new YDKContactTableItemDelegate(m_project, m_view));
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setObjectName(QStringLiteral("overview"));
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->verticalScrollBar()->setStyle(new RVNScrollStyle(m_view->verticalScrollBar()));

    auto *container = new QWidget(this);
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(m_placeholder);
    containerLayout->addWidget(m_view);

    auto *top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(del);
    top->addWidget(print);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    bottom->addStretch(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(container);
    layout->addLayout(bottom);

    connect(m_model, &QStandardItemModel::itemChanged, this, &YDKContactsDlg::onModelItemChanged);
    loadContacts();
    m_view->setColumnWidth(IsDefault, 55);
    showTable(m_model->rowCount() > 0);
}

YDKContactsDlg::~YDKContactsDlg() = default;

QString YDKContactsDlg::projectId() const
{
    return m_project && m_project->projectData() ? m_project->projectData()->projectInfo().proId : QString();
}

void YDKContactsDlg::showTable(bool show)
{
    m_placeholder->setVisible(!show);
    m_view->setVisible(show);
}

void YDKContactsDlg::loadContacts()
{
    m_model->setColumnCount(ColumnCount);
    m_model->setHorizontalHeaderLabels({QStringLiteral("单位类型"), QStringLiteral("单位名称"), QStringLiteral("姓名"),
        QStringLiteral("是否默认"), QStringLiteral("职务"), QStringLiteral("联系方式"), QStringLiteral("邮箱"),
        QStringLiteral("QQ"), QStringLiteral("备注")});
    if (!m_project || !m_project->projectData())
        return;
    const YDKContactListPtr contacts = m_project->projectData()->contacts();
    if (!contacts || contacts->isEmpty())
        return;
    sortContacts(*contacts);
    const QSignalBlocker quiet(m_model);
    for (const YDKContactInfo *c : *contacts) {
        const QStringList texts = cellTexts(*c);
        QList<QStandardItem *> row;
        for (const QString &text : texts)
            row << new QStandardItem(text);
        m_model->appendRow(row);
        m_loaded << texts + QStringList {c->tagName, flagText(c->isChanged)};
        m_rowMap << m_states.size();
        m_states.append({c->cantactId, false, false});
    }
}

void YDKContactsDlg::onModelItemChanged(QStandardItem *item)
{
    if (item && item->column() == UnitType) {
        if (QStandardItem *role = m_model->item(item->row(), Role))
            role->setText(QString());
    }
}

void YDKContactsDlg::insertContact()
{
    showTable(true);
    QList<QStandardItem *> row;
    for (int column = 0; column < ColumnCount; ++column)
        row << new QStandardItem(column == IsDefault ? kNo : QString());
    m_model->appendRow(row);
    m_view->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
    m_rowMap << m_states.size();
    m_states.append({QString(), true, false});
}

void YDKContactsDlg::deleteContact()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    if (YDKMessageBox::showQuestion(QStringLiteral("是否删除联系人?"), this) != 1024)
        return;
    const int row = current.row();
    m_states[m_rowMap.at(row)].deleted = true;
    m_rowMap.remove(row);
    m_model->removeRow(row);
    m_view->setCurrentIndex(QModelIndex());
}

QString YDKContactsDlg::defaultConflictMessage() const
{
    QStringList seen;
    QStringList conflicts;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString type = m_model->item(row, UnitType)->text();
        const QString role = m_model->item(row, Role)->text();
        if (type.isEmpty() || role.isEmpty() || seen.contains(role))
            continue;
        int defaults = 0;
        for (int other = 0; other < m_model->rowCount(); ++other) {
            if (sameText(m_model->item(other, UnitType)->text(), type)
                && sameText(m_model->item(other, Role)->text(), role)
                && sameText(m_model->item(other, IsDefault)->text(), kYes))
                ++defaults;
        }
        if (defaults > 1)
            conflicts << role;
        seen << role;
    }
    if (conflicts.isEmpty())
        return QString();
    std::stable_sort(conflicts.begin(), conflicts.end(), [](const QString &a, const QString &b) {
        const int ra = roleRank(a);
        const int rb = roleRank(b);
        return ra != rb ? ra < rb : a < b;
    });
    QStringList parts;
    for (const QString &role : conflicts)
        parts << QLatin1Char('[') + role + QLatin1Char(']');
    return QStringLiteral("职务") + parts.join(QLatin1Char(' ')) + QStringLiteral("存在多个默认联系人,请修改.");
}

void YDKContactsDlg::onBtnOk()
{
    const QString conflict = defaultConflictMessage();
    if (!conflict.isEmpty()) {
        YDKMessageBox::showSmallInfo(conflict, this);
        return;
    }
    if (!m_savePending)
        return;
    close();
    emit closeWidget();
    save();
    if (!m_project || !m_project->projectData())
        return;
    // A failed reload and a service without contacts both leave an empty list.
    YDKContactListPtr fresh = YDKServerManager::instance()->getContactList(projectId());
    if (!fresh)
        fresh = YDKContactListPtr::create(true);
    m_project->projectData()->setContacts(fresh);
}

void YDKContactsDlg::closeAllWidget()
{
    close();
    emit closeWidget();
}

void YDKContactsDlg::save()
{
    if (!m_savePending)
        return;
    m_savePending = false;
    for (int i = 0; i < m_states.size(); ++i) {
        const RowState &state = m_states.at(i);
        if (state.deleted) {
            if (!state.added)
                YDKServerManager::instance()->deleteContact(state.contactId);
            continue;
        }
        saveRow(i);
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString name = m_model->item(row, UnitName)->text();
        if (!name.isEmpty())
            registerUnitName(m_model->item(row, UnitType)->text(), name);
    }
}

void YDKContactsDlg::saveRow(int stateIndex)
{
    const int row = m_rowMap.indexOf(stateIndex);
    if (row < 0)
        return;
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells << m_model->item(row, column)->text();

    YDKContactInfo contact;
    contact.proId = projectId();
    contact.comType = cells.at(UnitType);
    contact.company = cells.at(UnitName);
    contact.contactName = cells.at(Name);
    contact.isDefault = cells.at(IsDefault) == kYes;
    contact.position = cells.at(Role);
    contact.phone = cells.at(Phone);
    contact.Mail = cells.at(Mail);
    contact.QQ = cells.at(QQ);
    contact.memo = cells.at(Memo);
    YDKServerManager *service = YDKServerManager::instance();

    const RowState &state = m_states.at(stateIndex);
    if (state.added) {
        const QString joined = cells.join(QString());
        if (sameText(joined, kYes) || sameText(joined, kNo))
            return; // nothing but the default flag: an empty row
        const int holders = service->getContactListByPosition(contact.proId, contact.position);
        if (holders >= 0)
            contact.tagName = YDKContactUnits::roleTagKey(contact.position) + QString::number(holders + 1);
        service->addContact(contact);
        return;
    }

    contact.cantactId = state.contactId;
    const QStringList &loaded = m_loaded.at(stateIndex);
    if (!sameText(contact.position, loaded.at(Role))) {
        // The contact moves to its new role as a new record; the old one goes only once the new
        // one exists, so a refused add leaves the contact on the service as it was, and a stop
        // in between is finished at the next opening of the project.
        const YDKContactMove::Outcome moved = YDKContactMove::move(contact);
        if (moved != YDKContactMove::Outcome::Moved) {
            qCWarning(lcSiteLog) << "contact not moved to its new role:" << contact.cantactId << int(moved);
            const QString text = moved == YDKContactMove::Outcome::Pending
                ? QStringLiteral("联系人[%1]的职务修改未能完成，将在下次打开工程时继续")
                : QStringLiteral("联系人[%1]的职务修改未能保存，仍为原职务");
            YDKMessageBox::showInfo(text.arg(contact.contactName), QApplication::activeModalWidget());
        }
        return;
    }
    if (!sameText(contact.contactName, loaded.at(Name))) {
        contact.tagName = loaded.at(LoadedTag);
        const QString question
            = QStringLiteral("联系人[") + loaded.at(Name) + QStringLiteral("]已经修改，是否同步更新？");
        contact.isChanged = YDKMessageBox::showQuestion(question, QApplication::activeModalWidget()) == 1024;
    }
    service->editContact(contact);
}

void YDKContactsDlg::registerUnitName(const QString &unitType, const QString &unitName)
{
    if (!m_project || !m_project->projectData())
        return;
    YDKProjectDetails details = m_project->projectData()->projectDetails();
    const YDKContactUnits::UnitLists lists = YDKContactUnits::unitLists(details, unitType);
    if (!lists.names || lists.names->contains(unitName))
        return;
    lists.names->append(unitName);
    lists.tags->append(YDKContactUnits::typeKey(unitType) + QString::number(lists.tags->size() + 1));
    lists.changed->append(false);
    m_project->projectData()->setProjectDetails(details);
}

void YDKContactsDlg::printContacts()
{
    auto *frame = new YDKDialog(true, this);
    frame->setFixedSize(595, 872);
    frame->setWindowFlags(frame->windowFlags() | Qt::Tool);
    frame->setContentWidget(new YDKContactsPreviewDlg(m_model));
    frame->setTitle(QStringLiteral("预览"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    frame->move(frame->width(), screen ? screen->virtualGeometry().height() / 8 : 0);
    frame->exec();
    delete frame;
}
