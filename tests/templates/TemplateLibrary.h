// Our demo template library: nine record-table templates authored with the spreadsheet
// control's document builder and their filling configurations, the folder tree they sit in,
// and the index the service double installs them from (tests/data/templates/index.json).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct LibraryTemplate
{
    QString id; // the template id the service hands out
    QString name; // the node name, as the project tree shows it
    QString folder; // folder path below the root, names joined by "/"
    QString searchTag; // of the template's own node
    QStringList userRelations; // template ids
    QStringList closeRelations;
    QByteArray document; // the table file's first part
    QByteArray config; // its filling configuration
    QString fileName() const { return id + QLatin1String(".ydk"); }
};

struct LibraryFolder
{
    QString path; // names joined by "/"
    QString searchTag;
};

QList<LibraryTemplate> buildTemplateLibrary();
// Every folder on the way to a template, parents first, with the tags some of them carry.
QList<LibraryFolder> templateLibraryFolders(const QList<LibraryTemplate> &templates);
QByteArray templateLibraryIndex(const QList<LibraryTemplate> &templates);

// Writes every template file and index.json into the folder (created when missing). Returns
// false with a reason on the first failure.
bool writeTemplateLibrary(const QString &folder, QString *error);
// A table of `sheets` copies of one template's first sheet, for benchmarks.
bool writeBenchmarkTable(const QString &templateId, int sheets, const QString &path, QString *error);
