// The translation set of the program: "TranslationsConfig.xml" lists, per language, the
// translation files to install; load() picks those of the application's default locale and
// install() puts them into the application. Failures only make the program run untranslated.
#pragma once

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QStringList>

class QTranslator;

class RVNTranslations : public QObject
{
    Q_OBJECT
public:
    explicit RVNTranslations(QObject *parent = nullptr);
    ~RVNTranslations() override;

    // Reads folder/name (see the rules in the source) and appends the files listed for the
    // default locale's name, matched ignoring case, each relative to the configuration's
    // folder. False for an empty folder, an unreadable or malformed file, or no such language.
    bool load(const QString &folder, const QString &name);
    // Installs a translator per recorded file, in order; a file that does not load gives an
    // empty translator. The translators are children: destroying this object removes them.
    bool install();

    const QStringList &files() const { return m_files; }

private:
    QStringList m_files;
    QList<QTranslator *> m_translators;
    QDomDocument m_document;
};
