#include "YDKContactTableItemDelegate.h"

#include "YDKContactColumns.h"
#include "YDKContactUnits.h"
#include "YDKCustomComboBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include "RVNCustomComboBoxEx.h"
#include "RVNCustomLineEdit.h"

using namespace sitelog;

namespace {

QFont eudcFont(const QFont &base)
{
    QFont font = base;
    font.setFamily(QStringLiteral("EUDC"));
    return font;
}

RVNCustomComboBox *chooser(QWidget *parent, bool readOnly, const QStringList &items)
{
    RVNCustomComboBox *box = readOnly ? new YDKCustomComboBox(parent) : new RVNCustomComboBoxEx(parent);
    box->addItems(items);
    box->setEditAlignment(Qt::AlignCenter);
    return box;
}

} // namespace

YDKContactTableItemDelegate::YDKContactTableItemDelegate(YDKProject *project, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_project(project)
{
}

QWidget *YDKContactTableItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QString unitType = index.sibling(index.row(), UnitType).data().toString();
    switch (index.column()) {
    case UnitType: return chooser(parent, true, YDKContactUnits::unitTypes());
    case UnitName: {
        QStringList names;
        if (m_project && m_project->projectData())
            names = YDKContactUnits::unitNames(m_project->projectData()->projectDetails(), unitType);
        RVNCustomComboBox *box = chooser(parent, false, names);
        box->setFont(eudcFont(box->font()));
        return box;
    }
    case IsDefault: {
        RVNCustomComboBox *box = chooser(parent, true, {QStringLiteral("否"), QStringLiteral("是")});
        box->setCurrentText(QStringLiteral("否"));
        return box;
    }
    case Role: {
        RVNCustomComboBox *box = chooser(parent, true, YDKContactUnits::roles(unitType));
        box->setFont(eudcFont(box->font()));
        return box;
    }
    default: {
        auto *edit = new RVNCustomLineEdit(parent);
        edit->setFont(eudcFont(edit->font()));
        edit->setAlignment(Qt::AlignCenter);
        return edit;
    }
    }
}

void YDKContactTableItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data().toString();
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
}

void YDKContactTableItemDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentText());
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text());
}

void YDKContactTableItemDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
