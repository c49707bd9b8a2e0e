#include "YDKServiceName.h"

#include "PlainName.h"

#include <QDebug>

namespace YDKServiceName {

bool isPlain(const QString &name)
{
    return names::isPlainName(
        std::u16string_view(reinterpret_cast<const char16_t *>(name.utf16()), std::size_t(name.size())));
}

bool accept(const QString &name, const char *operation)
{
    if (isPlain(name))
        return true;
    qWarning().noquote() << QString::fromUtf8(operation) << "refuses the name from the service:" << name.left(80);
    return false;
}

} // namespace YDKServiceName
