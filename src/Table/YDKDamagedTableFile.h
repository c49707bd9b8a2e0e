// Table files that do not decode (half-written, foreign bytes) are kept out of every use without
// being lost: they are recognised before they replace or travel as a table, and set aside under a
// name no table lookup or upload pass takes.
#pragma once

#include <QByteArray>
#include <QString>

// Whether the bytes decode as a table file.
bool isTableFileBytes(const QByteArray &fileBytes);

// Renames the file to "<namedAfter>.damaged", or "<namedAfter>.damaged2", 3, … when that name is
// taken (namedAfter defaults to the path). Returns the new path; empty (file untouched) when the
// rename fails.
QString setAsideDamagedTableFile(const QString &path, const QString &namedAfter = QString());
