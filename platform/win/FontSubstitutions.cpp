/*
 * Maps the Windows font families onto an installed CJK font and puts a user-defined character
 * font, when there is one, in front for "EUDC". The general substitutions are made first, so that
 * useEudcFont finds the CJK font in the list and keeps it as the fallback.
 */
#include "FontSubstitutions.h"

#include "Registry.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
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
    RegistryValue eudc;
    if (registryQueryValue(RegistryRoot::CurrentUser, "EUDC\\936", "SystemDefaultEUDCFont", &eudc) == REG_SUCCESS
        && eudc.type == RegistryType::String && QFileInfo::exists(QString::fromStdString(eudc.string)))
        useEudcFont(QString::fromStdString(eudc.string));
}

bool useEudcFont(const QString &file)
{
    static QString loaded;
    // Only the file loaded last is remembered; a failed load is not, so it is tried again.
    if (loaded == file)
        return true;
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return false;
    loaded = file;
    QStringList substitutes = QFont::substitutes(QStringLiteral("EUDC"));
    // Removing the family first avoids a double entry: the list A, B with B loaded becomes B, A.
    // The old list is cleared because insertSubstitutions appends to it.
    substitutes.removeAll(families.first());
    substitutes.prepend(families.first());
    QFont::removeSubstitutions(QStringLiteral("EUDC"));
    QFont::insertSubstitutions(QStringLiteral("EUDC"), substitutes);
    return true;
}

} // namespace platform
