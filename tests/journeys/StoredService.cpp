/*
 * Rebuilds the stored state once, in the constructor: the demo data goes into a DocumentStore,
 * then the journaled requests run against it through a temporary service double. The queries
 * afterwards only filter that store's lists by project and copy out what matches. They do not look
 * at the error, so callers check isValid() first; without a journal they would answer from the
 * demo data alone.
 */
#include "StoredService.h"

#include "DemoLibrary.h"
#include "DemoService.h"
#include "DocumentServiceDouble.h"
#include "RequestJournal.h"

#include <QDir>
#include <QtCrypto>

StoredService::StoredService(const QString &dataFolder)
    : m_documents(std::make_unique<DocumentStore>())
{
    // The journal's requests carry encrypted tokens, which the double's handlers decrypt.
    QCA::Initializer crypto;
    if (!demolibrary::install(*m_documents, DemoService::demoUserId(), demolibrary::defaultFolder(), &m_error))
        return;
    demolibrary::installTables(*m_documents);
    const QString journal = QDir(dataFolder).filePath(QStringLiteral("documents.journal"));
    if (!QFile::exists(journal)) {
        m_error = journal + QStringLiteral(" does not exist");
        return;
    }
    DocumentServiceDouble service;
    // Ties the double to this store before the first dispatch, so the replayed changes land on the
    // demo data installed above. The double ends with the constructor; the store stays for the
    // queries.
    m_documents->install(service);
    for (const DoubleHttpRequest &request : RequestJournal::read(journal))
        service.http().dispatch(request);
}

StoredService::~StoredService() = default;

QList<DocumentStore::Table> StoredService::tables(const QString &projectId) const
{
    QList<DocumentStore::Table> found;
    for (const DocumentStore::Table &table : m_documents->tables()) {
        if (table.projectId == projectId && !table.deleted)
            found << table;
    }
    return found;
}

QStringList StoredService::commonPositions(const QString &projectId, const QString &kind) const
{
    QStringList names;
    for (const QJsonObject &position : m_documents->commonPositions(projectId)) {
        // The kind is held in the position's "floor" field, so "pipeline" matches an entry whose
        // "floor" reads "pipeline".
        if (position.value(QStringLiteral("floor")).toString() == kind)
            names << position.value(QStringLiteral("name")).toString();
    }
    return names;
}

QList<QPair<QString, QString>> StoredService::contacts(const QString &projectId) const
{
    QList<QPair<QString, QString>> found;
    for (const DocumentStore::Contact &contact : m_documents->contacts()) {
        // An entry without "isDel" reads as false and is kept.
        if (contact.projectId != projectId || contact.entry.value(QStringLiteral("isDel")).toBool())
            continue;
        found << qMakePair(contact.entry.value(QStringLiteral("contactName")).toString(),
            contact.entry.value(QStringLiteral("position")).toString());
    }
    return found;
}

QHash<QString, QString> StoredService::ledgerEntry(
    const QString &projectId, const QString &material, const QString &specimenNo) const
{
    for (const DocumentStore::LedgerEntry &entry : m_documents->ledger()) {
        // Material is compared with "lb" and specimen number with "no", both exactly; the first
        // match in ledger order wins.
        if (entry.projectId == projectId && entry.fields.value(QStringLiteral("lb")) == material
            && entry.fields.value(QStringLiteral("no")) == specimenNo)
            return entry.fields;
    }
    return {};
}
