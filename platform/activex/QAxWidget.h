// The container that holds an embedded control chosen by its class identifier. Callers create it
// (parented to a page or hidden), choose the control with setControl() and talk to it only through
// dynamicCall() and properties; the control's events arrive as this object's signals.
// Controls make themselves known with registerControl() before the first setControl().
#pragma once

#include "AxControl.h"

#include <QWidget>

class QAxWidget : public QWidget
{
    Q_OBJECT
    // The spreadsheet control's properties; real properties so setProperty()/property() reach it.
    Q_PROPERTY(bool WorkbookReadonly READ workbookReadonly WRITE setWorkbookReadonly)
    Q_PROPERTY(bool AllowDragdrop READ allowDragdrop WRITE setAllowDragdrop)
    Q_PROPERTY(int Border READ border WRITE setBorder)
    Q_PROPERTY(int WndBkColor READ wndBkColor WRITE setWndBkColor)

public:
    explicit QAxWidget(QWidget *parent = nullptr);
    explicit QAxWidget(const QString &c, QWidget *parent = nullptr);
    ~QAxWidget() override;

    // Replaces the current control by a new instance of the registered class id (braces and
    // letter case do not matter). Answers false, leaving no control, for an unknown id.
    bool setControl(const QString &c);
    QString control() const { return m_classId; }
    bool isNull() const { return m_control == nullptr; }
    // Destroys the control and with it its document.
    void clear();

    // Up to eight values. One overload per count, so a call builds no empty values for the
    // ones it leaves out.
    QVariant dynamicCall(const char *function) { return callValues(function, nullptr, 0); }
    QVariant dynamicCall(const char *function, const QVariant &var1)
    {
        const QVariant *values[] = {&var1};
        return callValues(function, values, 1);
    }
    QVariant dynamicCall(const char *function, const QVariant &var1, const QVariant &var2)
    {
        const QVariant *values[] = {&var1, &var2};
        return callValues(function, values, 2);
    }
    QVariant dynamicCall(const char *function, const QVariant &var1, const QVariant &var2, const QVariant &var3)
    {
        const QVariant *values[] = {&var1, &var2, &var3};
        return callValues(function, values, 3);
    }
    QVariant dynamicCall(
        const char *function, const QVariant &var1, const QVariant &var2, const QVariant &var3, const QVariant &var4)
    {
        const QVariant *values[] = {&var1, &var2, &var3, &var4};
        return callValues(function, values, 4);
    }
    QVariant dynamicCall(const char *function, const QVariant &var1, const QVariant &var2, const QVariant &var3,
        const QVariant &var4, const QVariant &var5)
    {
        const QVariant *values[] = {&var1, &var2, &var3, &var4, &var5};
        return callValues(function, values, 5);
    }
    QVariant dynamicCall(const char *function, const QVariant &var1, const QVariant &var2, const QVariant &var3,
        const QVariant &var4, const QVariant &var5, const QVariant &var6)
    {
        const QVariant *values[] = {&var1, &var2, &var3, &var4, &var5, &var6};
        return callValues(function, values, 6);
    }
    QVariant dynamicCall(const char *function, const QVariant &var1, const QVariant &var2, const QVariant &var3,
        const QVariant &var4, const QVariant &var5, const QVariant &var6, const QVariant &var7)
    {
        const QVariant *values[] = {&var1, &var2, &var3, &var4, &var5, &var6, &var7};
        return callValues(function, values, 7);
    }
    QVariant dynamicCall(const char *function, const QVariant &var1, const QVariant &var2, const QVariant &var3,
        const QVariant &var4, const QVariant &var5, const QVariant &var6, const QVariant &var7, const QVariant &var8)
    {
        const QVariant *values[] = {&var1, &var2, &var3, &var4, &var5, &var6, &var7, &var8};
        return callValues(function, values, 8);
    }
    // List form: outputs of by-reference parameters are written back into vars.
    QVariant dynamicCall(const char *function, QList<QVariant> &vars);

    static void registerControl(const QString &classId, const AxControlFactory &factory);
    static QString normalizedClassId(const QString &classId);

    // The hosted control itself, for code and tests that know its class.
    AxControl *controlObject() const { return m_control; }

    // Called by the control: raises the event's own signal (when this class declares it),
    // then the generic signal(). By-reference values are left in args for the control to read.
    void fireEvent(const QByteArray &signature, QVariantList &args);

    bool workbookReadonly() const;
    void setWorkbookReadonly(bool on);
    bool allowDragdrop() const;
    void setAllowDragdrop(bool on);
    int border() const;
    void setBorder(int value);
    int wndBkColor() const;
    void setWndBkColor(int value);

signals:
    void EditFinish(QString &text, int &accept);
    void AllowInputFormula(int col, int row, int &allow);
    void CheckCellChanged(int col, int row);
    void MouseDClick(int col, int row);
    void MouseLClick(int col, int row, int kind);
    void SelChanged(int oldCol, int oldRow, int newCol, int newRow);
    void MenuStart(int col, int row, int kind);
    void MenuCommand(int col, int row, int id);
    void ChangeCell(int col, int row, int sheet);
    // After the last ChangeCell of one action (a paste, a clear, an undo, a typed value, ...);
    // replayed is 1 when the action was an undo or redo.
    void ChangesDone(int replayed);
    void LinesReplayed(int sheet, int kind, int at, int undone);
    // Every event once more, by name: argv points to the QVariantList of its arguments.
    void signal(const QString &name, int argc, void *argv);

private:
    QVariant callValues(const char *function, const QVariant *const *values, int count);
    QVariant readProperty(const char *name) const;
    void writeProperty(const char *name, const QVariant &value);

    AxControl *m_control = nullptr;
    QString m_classId;
};
