/*
 * Hosts one control at a time, created by a factory looked up by class id in a registry shared by
 * the whole process. Calls and property accesses travel inward as signature text plus values, and
 * the control's answer comes back as a QVariant. Events travel outward through fireEvent, which
 * turns a signature and a value list into a typed signal followed by a generic one. A factory must
 * be registered before setControl asks for its id.
 */
#include "QAxWidget.h"
#include "ActiveXLog.h"

#include <QDebug>
#include <QHash>
#include <QVBoxLayout>

namespace {

// Built on first use, so a registration made during static initialisation of another source still
// finds a live table.
QHash<QString, AxControlFactory> &factories()
{
    static QHash<QString, AxControlFactory> registry;
    return registry;
}

} // namespace

QAxWidget::QAxWidget(QWidget *parent)
    : QWidget(parent)
{
}

QAxWidget::QAxWidget(const QString &c, QWidget *parent)
    : QWidget(parent)
{
    setControl(c);
}

QAxWidget::~QAxWidget()
{
    // The control goes while the host is still a complete QAxWidget; the base destructor deletes
    // child widgets only afterwards.
    clear();
}

QString QAxWidget::normalizedClassId(const QString &classId)
{
    QString id = classId.trimmed();
    // Braces come off only as a pair: " {ab-12} " and "AB-12" both become "AB-12", so either
    // spelling finds the same factory.
    if (id.startsWith(QLatin1Char('{')) && id.endsWith(QLatin1Char('}')))
        id = id.mid(1, id.size() - 2);
    return id.toUpper();
}

void QAxWidget::registerControl(const QString &classId, const AxControlFactory &factory)
{
    factories().insert(normalizedClassId(classId), factory);
}

bool QAxWidget::setControl(const QString &c)
{
    // The old control goes first, so an unknown id or a factory that returns null leaves the host
    // empty, with no class id.
    clear();
    const QString id = normalizedClassId(c);
    const auto it = factories().constFind(id);
    if (it == factories().constEnd()) {
        qCWarning(lcActiveX) << "no control registered for" << c;
        return false;
    }
    m_control = (*it)(this);
    if (!m_control)
        return false;
    m_classId = id;
    if (QWidget *v = m_control->view()) {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(v);
    }
    return true;
}

void QAxWidget::clear()
{
    delete m_control;
    m_control = nullptr;
    m_classId.clear();
    // A widget accepts no second layout, so the old one must go before setControl can install
    // another. Deleting a layout does not delete the widgets in it.
    delete layout();
}

QVariant QAxWidget::callValues(const char *function, const QVariant *const *values, int count)
{
    if (!m_control || !function)
        return QVariant();
    // Trailing invalid values carry nothing; the signature's own parameter count decides.
    while (count > 0 && !values[count - 1]->isValid())
        --count;
    // Only the tail is cut: five values with the second, fourth and fifth invalid go on as three,
    // the gap in the middle keeping its position.
    return m_control->invokeValues(function, values, count);
}

QVariant QAxWidget::dynamicCall(const char *function, QList<QVariant> &vars)
{
    if (!m_control || !function)
        return QVariant();
    // The caller's own list is passed on untrimmed, so out-values written by the control land
    // where the caller reads them.
    return m_control->invoke(function, vars);
}

void QAxWidget::fireEvent(const QByteArray &signature, QVariantList &args)
{
    // The argument list is shaped before any reference into it is taken, so the references
    // handed to the slots stay valid for the whole emit.
    const QByteArray name = signature.left(signature.indexOf('('));
    // One letter per parameter: 's' for text, 'i' for int. A name with no entry gets an empty
    // shape and its list is left as it came.
    static const QHash<QByteArray, QByteArray> shapes {
        {"EditFinish", "si"},
        {"AllowInputFormula", "iii"},
        {"CheckCellChanged", "ii"},
        {"MouseDClick", "ii"},
        {"MouseLClick", "iii"},
        {"SelChanged", "iiii"},
        {"MenuStart", "iii"},
        {"MenuCommand", "iii"},
        {"ChangeCell", "iii"},
        {"LinesReplayed", "iiii"},
    };
    const QByteArray shape = shapes.value(name);
    for (int i = 0; i < shape.size(); ++i) {
        // Short lists are padded and then converted: SelChanged with "3" and 4 becomes 3, 4, 0, 0.
        // Surplus values stay untouched.
        if (args.size() <= i)
            args.append(QVariant());
        if (shape[i] == 's' && args[i].userType() != QMetaType::QString)
            args[i] = args[i].toString();
        else if (shape[i] == 'i' && args[i].userType() != QMetaType::Int)
            args[i] = args[i].toInt();
    }
    // The cast converts nothing, so the value must already be stored as an int. The reference
    // points into the list itself, which lets a slot's change reach the code that raised the
    // event.
    auto i = [&args](int k) -> int & { return *static_cast<int *>(args[k].data()); };
    if (name == "EditFinish")
        emit EditFinish(*static_cast<QString *>(args[0].data()), i(1));
    else if (name == "AllowInputFormula")
        emit AllowInputFormula(i(0), i(1), i(2));
    else if (name == "CheckCellChanged")
        emit CheckCellChanged(i(0), i(1));
    else if (name == "MouseDClick")
        emit MouseDClick(i(0), i(1));
    else if (name == "MouseLClick")
        emit MouseLClick(i(0), i(1), i(2));
    else if (name == "SelChanged")
        emit SelChanged(i(0), i(1), i(2), i(3));
    else if (name == "MenuStart")
        emit MenuStart(i(0), i(1), i(2));
    else if (name == "MenuCommand")
        emit MenuCommand(i(0), i(1), i(2));
    else if (name == "ChangeCell")
        emit ChangeCell(i(0), i(1), i(2));
    else if (name == "ChangesDone")
        emit ChangesDone(i(0));
    else if (name == "LinesReplayed")
        emit LinesReplayed(i(0), i(1), i(2), i(3));
    // Sent for unknown names too, and after the typed signal, so its receivers see values that
    // typed slots have changed.
    emit signal(QString::fromLatin1(signature), args.size(), &args);
}

QVariant QAxWidget::readProperty(const char *name) const
{
    if (!m_control)
        return QVariant();
    // Reading and writing use the same bare name; a read sends no values and a write sends one.
    QVariantList none;
    return m_control->invoke(name, none);
}

void QAxWidget::writeProperty(const char *name, const QVariant &value)
{
    if (!m_control)
        return;
    QVariantList args {value};
    m_control->invoke(name, args);
}

// The typed properties keep no copy here: without a control, reads give false or 0 and writes are
// dropped.
bool QAxWidget::workbookReadonly() const
{
    return readProperty("WorkbookReadonly").toBool();
}
void QAxWidget::setWorkbookReadonly(bool on)
{
    writeProperty("WorkbookReadonly", on);
}
bool QAxWidget::allowDragdrop() const
{
    return readProperty("AllowDragdrop").toBool();
}
void QAxWidget::setAllowDragdrop(bool on)
{
    writeProperty("AllowDragdrop", on);
}
// An answer that cannot be converted to a number also reads as 0, just like a real 0.
int QAxWidget::border() const
{
    return readProperty("Border").toInt();
}
void QAxWidget::setBorder(int value)
{
    writeProperty("Border", value);
}
int QAxWidget::wndBkColor() const
{
    return readProperty("WndBkColor").toInt();
}
void QAxWidget::setWndBkColor(int value)
{
    writeProperty("WndBkColor", value);
}
