#include "FontSubstitutions.h"

#include <QFont>
#include <QStringList>

namespace platform {

void registerFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Installed by scripts/install-deps (fonts-wqy-zenhei); it carries the CJK and symbol
    // characters those families give on Windows.
    const QString cjkFamily = QStringLiteral("WenQuanYi Zen Hei");
    for (const QString &family :
        {QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("微软雅黑"), QStringLiteral("EUDC")})
        QFont::insertSubstitution(family, cjkFamily);
}

} // namespace platform
