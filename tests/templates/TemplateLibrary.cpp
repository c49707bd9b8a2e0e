/*
 * Writes the built templates to disk with the index that lists them, and makes larger tables from
 * one template for timing. The folder list is derived from the templates' own paths, so a folder
 * without a template under it never appears. Both writers build the templates anew, stop at the
 * first failure and put the reason into *error, which must not be null.
 */
#include "TemplateLibrary.h"

#include "CellDocument.h"
#include "CellWorkbook.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Tags of folders on the way to the templates; the rest carry none.
const char *const kFolderTags[][2] = {
    {"施工资料", "SGCL"},
    {"施工资料/GB50300-2013建筑工程施工质量验收统一标准", "JYP_GB"},
};

QString folderTag(const QString &path)
{
    // The whole path has to match, so a folder below a tagged one does not inherit its tag.
    for (const auto &entry : kFolderTags) {
        if (path == QString::fromUtf8(entry[0]))
            return QString::fromLatin1(entry[1]);
    }
    return QString();
}

} // namespace

QList<LibraryFolder> templateLibraryFolders(const QList<LibraryTemplate> &templates)
{
    QList<LibraryFolder> folders;
    QStringList seen;
    for (const LibraryTemplate &t : templates) {
        const QStringList names = t.folder.split(QLatin1Char('/'));
        // Each path yields its prefixes from short to long: a/b/c gives a, a/b and a/b/c. That
        // puts parents first, and seen drops those an earlier template already gave.
        for (int n = 1; n <= names.size(); ++n) {
            const QString path = QStringList(names.mid(0, n)).join(QLatin1Char('/'));
            if (seen.contains(path))
                continue;
            seen << path;
            folders.append({path, folderTag(path)});
        }
    }
    return folders;
}

QByteArray templateLibraryIndex(const QList<LibraryTemplate> &templates)
{
    QJsonArray folders;
    for (const LibraryFolder &f : templateLibraryFolders(templates))
        folders.append(QJsonObject {{"path", f.path}, {"searchTag", f.searchTag}});
    QJsonArray entries;
    for (const LibraryTemplate &t : templates) {
        entries.append(QJsonObject {{"id", t.id}, {"name", t.name}, {"file", t.fileName()}, {"folder", t.folder},
            {"searchTag", t.searchTag}, {"userRelations", QJsonArray::fromStringList(t.userRelations)},
            {"closeRelations", QJsonArray::fromStringList(t.closeRelations)}});
    }
    const QJsonObject root {
        {"root", QStringLiteral("建筑工程资料(演示)")}, {"folders", folders}, {"templates", entries}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure, and flush() brings out errors of data still buffered.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

bool writeTemplateLibrary(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    const QList<LibraryTemplate> templates = buildTemplateLibrary();
    for (const LibraryTemplate &t : templates) {
        const QString path = QDir(folder).filePath(t.fileName());
        if (!writeTableFile(t.document, t.config, path)) {
            *error = QStringLiteral("cannot write ") + path;
            return false;
        }
    }
    // The index comes last, so a failed template file leaves no new index behind; files already
    // written stay.
    const QString index = QDir(folder).filePath(QStringLiteral("index.json"));
    if (!writeBytes(index, templateLibraryIndex(templates))) {
        *error = QStringLiteral("cannot write ") + index;
        return false;
    }
    return true;
}

bool writeBenchmarkTable(const QString &templateId, int sheets, const QString &path, QString *error)
{
    for (const LibraryTemplate &t : buildTemplateLibrary()) {
        if (t.id != templateId)
            continue;
        CellWorkbook book;
        if (sheets < 1 || !CellDocument::load(t.document, &book)) {
            *error = QStringLiteral("cannot read the template or no sheets asked for");
            return false;
        }
        // A copy, not a reference: the list it comes from is cleared on the next line.
        const CellSheet first = book.sheets.first();
        book.sheets.clear();
        for (int n = 0; n < sheets; ++n) {
            CellSheet copy = first;
            copy.label = QStringLiteral("Sheet%1").arg(n + 1);
            book.sheets.append(copy);
        }
        // The template's configuration goes out once and unchanged, so a coordinate with sheet 0
        // names the first copy only.
        if (!writeTableFile(CellDocument::save(book), t.config, path)) {
            *error = QStringLiteral("cannot write ") + path;
            return false;
        }
        return true;
    }
    *error = QStringLiteral("no template ") + templateId;
    return false;
}
