#include "YDKPosComboBox.h"

#include "RVNPopupPlacement.h"
#include "RVNWidgetStyle.h"
#include "YDKMessageBox.h"
#include "YDKPosItem.h"
#include "YDKPositionManager.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace {

const QString kBoxStyle
    = QStringLiteral("QComboBox { font-family: \"EUDC\"; font-size: 14px; color: #717171; border: 1px solid #dcdcdc; "
                     "background: white; padding-left: 4px; }"
                     "QComboBox:hover, QComboBox:on { border: 1px solid #3d8ae5; }"
                     "QComboBox[borderStyle=\"noBorder\"] { border: none; }"
                     "QComboBox::drop-down { width: 24px; border: none; }"
                     "QComboBox::down-arrow { image: url(:/icons/RVNCustomComboBoxEx-downarrow.png); }"
                     "QComboBox QAbstractItemView::item { height: 25px; }");
const QString kListStyle = QStringLiteral(
    "QListWidget::item:hover { background: #daf4fc; } QListWidget::item:selected { background: #c3dcf5; }");

} // namespace

YDKPosComboBox::YDKPosComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_list(new QListWidget(this))
    , m_knownNames(new QSet<QString>)
{
    ensureRVNWidgetsResources();
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setStyleSheet(kBoxStyle);
    m_list->setStyleSheet(kListStyle);
    setModel(m_list->model());
    setView(m_list);
}

YDKPosComboBox::~YDKPosComboBox() = default;

YDKPosItem *YDKPosComboBox::posItem(int row) const
{
    return qobject_cast<YDKPosItem *>(m_list->itemWidget(m_list->item(row)));
}

void YDKPosComboBox::appendEntry(const QString &text, bool removable)
{
    auto *row = new YDKPosItem(text, removable, this);
    connect(row, &YDKPosItem::sigChoicePos, this, &YDKPosComboBox::onShowPosName);
    connect(row, &YDKPosItem::sigRemovePos, this, &YDKPosComboBox::onRemovePos);
    auto *item = new QListWidgetItem;
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    // The item's text keeps the box's edit text and completion in step with the row; the row
    // widget draws it, so the list paints it in no colour.
    item->setText(text);
    item->setForeground(Qt::transparent);
    m_list->addItem(item);
    m_list->setItemWidget(item, row);
    m_knownNames->insert(text);
}

void YDKPosComboBox::setPositionList(const QStringList &names)
{
    const YDKPositionManager *registry = YDKPositionManager::instance();
    QStringList fixed;
    QStringList removable;
    for (const QString &name : names)
        (registry->isRemovable(name) ? removable : fixed) << name;
    for (QString name : qAsConst(fixed))
        appendEntry(name.replace(QLatin1String("%23"), QLatin1String("#")), false);
    for (QString name : qAsConst(removable))
        appendEntry(name.replace(QLatin1String("%23"), QLatin1String("#")), true);
}

void YDKPosComboBox::addPositionItem(const QString &name)
{
    const QString text = name.trimmed();
    if (text.isEmpty())
        return;
    appendEntry(text, YDKPositionManager::instance()->isRemovable(text));
}

void YDKPosComboBox::onShowPosName(const QString &text)
{
    setEditText(text);
    report(text);
    clearFocus();
    hidePopup();
}

void YDKPosComboBox::onRemovePos(const QString &text)
{
    int row = -1;
    for (int i = 0; i < m_list->count(); ++i) {
        const YDKPosItem *item = posItem(i);
        if (item && item->posName() == text) {
            row = i;
            break;
        }
    }
    if (row >= 0) {
        YDKPositionManager *registry = YDKPositionManager::instance();
        if (registry->deletePosition(text)) {
            if (registry->positionCount(text) > 0) {
                // A project work still uses the name: the row stays.
                posItem(row)->setRemovable(registry->isRemovable(text));
                YDKMessageBox::showInfo(QStringLiteral("项目作业使用该部位因此未彻底删除！"), this);
            } else {
                QListWidgetItem *item = m_list->item(row);
                QWidget *widget = m_list->itemWidget(item);
                m_list->removeItemWidget(item);
                m_knownNames->remove(text);
                if (currentText().trimmed() == text)
                    setEditText(QString());
                delete m_list->takeItem(row);
                delete widget;
            }
        }
    }
    if (m_list->count() == 0)
        hidePopup();
}

void YDKPosComboBox::report(const QString &text)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    emit activated(text);
    QT_WARNING_POP
    emit textActivated(text);
}

void YDKPosComboBox::showPopup()
{
    QComboBox::showPopup();
    // The program's pop-up rule, not the style's: the style may lay the list over the box or,
    // under a window manager, far from it.
    QWidget *popup = view()->window();
    if (popup != window())
        RVNPopupPlacement::moveBeside(popup, this);
}

void YDKPosComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QComboBox::keyPressEvent(event);
        return;
    }
    setCurrentText(currentText().trimmed());
    if ((m_flags & ActivateOnReturn) && hasFocus())
        report(currentText());
    event->accept();
}

void YDKPosComboBox::insertAtCursor(const QString &text)
{
    QString current = currentText();
    const int at = qBound(0, m_cursorPos, current.size());
    current.insert(at, text);
    m_cursorPos = at + text.size();
    setCurrentText(current);
}

void YDKPosComboBox::focusInEvent(QFocusEvent *event)
{
    emit sigFocusIn();
    m_cursorPos = currentText().size();
    QComboBox::focusInEvent(event);
}

void YDKPosComboBox::focusOutEvent(QFocusEvent *event)
{
    if (lineEdit())
        m_cursorPos = lineEdit()->cursorPosition();
    emit sigFocusOut();
    setCurrentText(currentText().trimmed());
    if ((m_flags & ActivateOnFocusOut) && !m_knownNames->contains(currentText()))
        report(currentText());
    QComboBox::focusOutEvent(event);
}

void YDKPosComboBox::adoptPosition(const QString &projectId, const QString &position, QStringList &positions)
{
    positions.clear();
    distinctLookupValues(projectId, positions);
    if (positions.contains(position.trimmed()))
        return;
    YDKPositionManager::instance()->addPosition(projectId, position);
    addPositionItem(position);
    setCurrentText(position);
    positions.clear();
    distinctLookupValues(projectId, positions);
}

QString YDKPosComboBox::nameWithPosition(const QString &name, const QStringList &positions, const QString &position)
{
    QString result;
    for (const QString &known : positions) {
        if (!known.isEmpty() && name.endsWith(known))
            result = name.left(name.size() - known.size()) + position;
    }
    return result.isNull() ? name + position : result;
}
