// What a control hosted by QAxWidget implements: one entry point for every call by signature
// text (values in, out-values written back into the same list) and the widget that shows it.
// Controls raise their events through QAxWidget::fireEvent on their host.
#pragma once

#include <QVariant>
#include <functional>

class QAxWidget;
class QWidget;

class AxControl
{
public:
    virtual ~AxControl() = default;

    // Runs the call named by signature ("Name(type, …)", or a bare name for a property or a
    // method given only values). args holds the values; the list form reads outputs back from it.
    // An unknown call answers an invalid QVariant.
    virtual QVariant invoke(const char *signature, QVariantList &args) = 0;
    // The same call for callers that pass values only and read no outputs back: values[0..count).
    // Controls answering many small calls override it to skip building the list.
    virtual QVariant invokeValues(const char *signature, const QVariant *const *values, int count)
    {
        QVariantList args;
        args.reserve(count);
        for (int i = 0; i < count; ++i)
            args.append(*values[i]);
        return invoke(signature, args);
    }

    // The control's on-screen part; the host lays it out to fill itself. May be null.
    virtual QWidget *view() { return nullptr; }
};

// Creates a control for the given host; the host owns the result.
using AxControlFactory = std::function<AxControl *(QAxWidget *host)>;
