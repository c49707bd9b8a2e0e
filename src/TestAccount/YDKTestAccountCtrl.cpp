/*
 * Opens the entry editor in a modal dialog and finds the project's template table for a material
 * and a kind. Adding and editing share onAdd, where a null index means a new entry. The template
 * search goes from material and kind to a search tag, and from the tag to the name of a
 * project-tree node; templateKey turns a failure of either step into the same exception.
 */
#include "YDKTestAccountCtrl.h"

#include "ProjTreeRole.h"
#include "YDKDialog.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKTestAccountEdit.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountNames.h"
#include "YDKTestAccountView.h"

#include <QTreeWidgetItem>

using namespace testaccount;

namespace {

// A material or kind outside the four pairs gives an empty tag, which templateKey takes as no
// template.
QString searchTagOf(const QString &material, const QString &kind)
{
    if (material == kConcrete && kind == kSummary)
        return QStringLiteral("countHNTFile");
    if (material == kConcrete && kind == kAssessment)
        return QStringLiteral("assessHNTFile");
    if (material == kMortar && kind == kSummary)
        return QStringLiteral("countSJFile");
    if (material == kMortar && kind == kAssessment)
        return QStringLiteral("assesSJFile");
    return QString();
}

} // namespace

YDKTestAccountCtrl::YDKTestAccountCtrl(YDKTestAccountView *view, YDKTestAccountModel *model, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_model(model)
{
    // It shows nothing of its own; shown, it would lie over the toolbar's first button (at the
    // view's top left) and take the clicks meant for it.
    hide();
}

QString YDKTestAccountCtrl::editTitle() const
{
    // Without a view the mode is -1, which falls to the empty title.
    switch (m_view ? m_view->pageMode() : -1) {
    case 0: return QStringLiteral("编辑基本信息");
    case 1: return QStringLiteral("编辑养护信息");
    case 2: return QStringLiteral("编辑送检信息");
    case 3: return QStringLiteral("编辑检验完成信息");
    default: return QString();
    }
}

QString YDKTestAccountCtrl::templateKey(const QString &kind) const
{
    const QString tag = searchTagOf(m_material, kind);
    // An empty tag must not reach the search: a tree item without a tag also reads as an empty
    // string and would match.
    const QString name = tag.isEmpty() ? QString() : templateNameOf(tag);
    if (name.isEmpty())
        throw YDKException(QStringLiteral("当前地区暂时无法使用此功能"));
    return name;
}

QString YDKTestAccountCtrl::templateNameOf(const QString &searchTag) const
{
    const YDKProjectTreeItems *items
        = m_project && m_project->projectData() ? m_project->projectData()->projectTreeItems() : nullptr;
    if (!items)
        return QString();
    // The first match in list order wins.
    for (const QTreeWidgetItem *item : *items) {
        if (item && item->data(0, SearchTagRole).toString().compare(searchTag, Qt::CaseInsensitive) == 0)
            return item->data(0, NodeNameRole).toString();
    }
    return QString();
}

void YDKTestAccountCtrl::onAdd(QModelIndex *index)
{
    if (!m_model)
        return;
    YDKDialog dialog(false);
    const QString projectId
        = m_project && m_project->projectData() ? m_project->projectData()->projectInfo().proId : QString();
    auto *editor = new YDKTestAccountEdit(projectId, m_material, index, m_model, m_view, this);
    // The flags are passed along because setParent with a parent alone would reset them and embed
    // the dialog in this hidden widget.
    dialog.setParent(this, dialog.windowFlags() | Qt::Tool);
    dialog.setFixedSize(1000, 654);
    dialog.setContentWidget(editor);
    // In edit mode the editor's constructor already emitted its first changeCurPage before
    // anything was connected, so the first title has to be set here.
    dialog.setTitle(index ? editTitle() : QStringLiteral("创建新台账"));
    editor->setObjectName(QStringLiteral("editWidget"));
    editor->setStyleSheet(QStringLiteral("QWidget#editWidget{background-color: #F0F0F0;}"));
    setContentsMargins(0, 0, 0, 0);
    connect(editor, &YDKTestAccountEdit::changeCurPage, &dialog, QOverload<QString &>::of(&YDKDialog::setTitle));
    connect(editor, &YDKTestAccountEdit::closeWidget, &dialog, &QDialog::close);
    dialog.setModal(true);
    dialog.exec();
}

void YDKTestAccountCtrl::onAdd()
{
    onAdd(nullptr);
}

void YDKTestAccountCtrl::onExport() { }

void YDKTestAccountCtrl::rowDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.row() == 0)
        return;
    // A local copy gives onAdd the non-const pointer it takes, and it lives until the modal dialog
    // returns.
    QModelIndex row = index;
    onAdd(&row);
}
