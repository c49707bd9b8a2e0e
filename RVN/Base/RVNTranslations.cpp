/*
 * Finds the translation files for the default locale in an XML configuration and installs them as
 * Qt translators. load() works out the configuration's path, picks one language element and
 * appends its files to a list. install() turns that list into translators, so it must run after
 * load(). Repeated load() calls add to the list instead of replacing it.
 */
#include "RVNTranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

namespace {
const QString configName = QStringLiteral("TranslationsConfig.xml");

bool endsWithDelimiter(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}
} // namespace

RVNTranslations::RVNTranslations(QObject *parent)
    : QObject(parent)
{
}

RVNTranslations::~RVNTranslations() = default;

bool RVNTranslations::load(const QString &folderArgument, const QString &name)
{
    if (folderArgument.isEmpty())
        return false;
    QString folder = folderArgument;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Built paths use '/'; a '\\' of the caller's folder is read as one.
    const QString separator = endsWithDelimiter(folder) ? QString() : QStringLiteral("/");
    QString configPath = folder + separator + name;
    // The folder given as the configuration file itself: the listed files resolve against the
    // folder that holds it.
    QString base = folder + separator;
    if (folder.endsWith(QLatin1String(".xml"))) {
        configPath = folder;
        // For "tr/TranslationsConfig.xml" the last slash is at 2, so the base is "tr/". Without a
        // slash the index is -1 and the base is empty, which leaves the listed paths relative to
        // the working directory.
        const int last = qMax(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\')));
        base = folder.left(last + 1);
    } else if (name.isEmpty()) {
        configPath = folder;
    }
    if (!configPath.endsWith(configName))
        configPath += configName;

    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    if (!document.setContent(&file))
        return false;
    // Replaced only after a successful parse, so a failed load keeps the earlier document.
    m_document = document;

    const QString locale = QLocale().name();
    QDomElement chosen;
    for (QDomElement e = m_document.documentElement().firstChildElement(QStringLiteral("TRFiles")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("TRFiles"))) {
        // The whole name must match: for "zh_CN", an entry "zh" is passed over. The first match
        // wins.
        if (e.attribute(QStringLiteral("Language")).compare(locale, Qt::CaseInsensitive) == 0) {
            chosen = e;
            break;
        }
    }
    if (chosen.isNull())
        return false;
    for (QDomElement e = chosen.firstChildElement(QStringLiteral("TRFile")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("TRFile")))
        m_files.append(base + e.text().trimmed());
    return true;
}

bool RVNTranslations::install()
{
    // Qt asks the last installed translator first, so later files override earlier ones.
    for (const QString &path : qAsConst(m_files)) {
        auto *translator = new QTranslator(this);
        translator->load(path); // a file that does not load leaves an empty translator
        if (QCoreApplication::installTranslator(translator))
            m_translators.append(translator);
        else
            delete translator;
    }
    return true;
}
