/*
 * Recognises table files by trial decoding and renames bad ones to the first free name.
 */
#include "YDKDamagedTableFile.h"

#include "YDKTableFile.h"

#include <QFile>

bool isTableFileBytes(const QByteArray &fileBytes)
{
    // The decoded parts are dropped; only the success of the decoding counts.
    QByteArray part1, part2;
    return decodeTableFileBytes(fileBytes, part1, part2);
}

QString setAsideDamagedTableFile(const QString &path, const QString &namedAfter)
{
    const QString base = (namedAfter.isEmpty() ? path : namedAfter) + QStringLiteral(".damaged");
    QString kept = base;
    // Numbering starts at 2 because the unnumbered name counts as first.
    for (int n = 2; QFile::exists(kept); ++n)
        kept = base + QString::number(n);
    if (QFile::rename(path, kept))
        return kept;
    qWarning("Cannot set the damaged table file %s aside", qUtf8Printable(path));
    return QString();
}
