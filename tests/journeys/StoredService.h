// What the service double keeps in its data folder, read from the disk as the double reads it
// when it starts again: the demo data with every change of its journal applied. Checks read it
// here, beside the program's own client, so a fault shared by client and double cannot hide.
#pragma once

#include "DocumentStore.h"

#include <QList>
#include <QString>

#include <memory>

class StoredService
{
public:
    // Reads the folder now; later changes need a new read.
    explicit StoredService(const QString &dataFolder);
    ~StoredService();

    // False, with the reason, when the demo data or the journal could not be read.
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const DocumentStore &documents() const { return *m_documents; }

    // The project's tables that are not deleted, in the order they were made.
    QList<DocumentStore::Table> tables(const QString &projectId) const;
    // The names of the project's common positions of a kind ("floor", "pipeline", "element").
    QStringList commonPositions(const QString &projectId, const QString &kind) const;
    // The names of the project's contacts that are not deleted, with their roles.
    QList<QPair<QString, QString>> contacts(const QString &projectId) const;
    // The fields of the project's ledger entry of that material and specimen number, under the
    // keys the program sends ("bw", "report_no", ...); empty when there is none.
    QHash<QString, QString> ledgerEntry(
        const QString &projectId, const QString &material, const QString &specimenNo) const;

private:
    std::unique_ptr<DocumentStore> m_documents;
    QString m_error;
};
