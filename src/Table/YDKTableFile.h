// The table file (".ydk"): the spreadsheet document and the filling-configuration XML behind a
// five-word header, enciphered with the table-file key and then zlib-compressed. The same bytes
// travel to and from the document service.
#pragma once

#include <QByteArray>
#include <QString>

class QMutex;

// Writes the two parts to the path in one step (YDKAtomicFile): an existing table survives a
// failed write, and a reported write is on disk. Returns false on failure.
bool writeTableFile(const QByteArray &part1, const QByteArray &part2, const QString &path);

// Reads the two parts. Returns false, leaving both outputs untouched, when the file is missing,
// empty, not a complete zlib stream, not enciphered with our key, or its header points outside
// the image.
bool readTableFile(const QString &path, QByteArray &part1, QByteArray &part2);

// The decoding half of readTableFile, on the file's bytes.
bool decodeTableFileBytes(const QByteArray &fileBytes, QByteArray &part1, QByteArray &part2);

// Enciphers then compresses one buffer (the writer's transform).
QByteArray encipherAndCompress(const char *data, int length);
// Decompresses then deciphers one buffer. Throws RVNException (empty message) when the
// decompressed data is shorter than one cipher block or its final block is not ours.
QByteArray decompressAndDecipher(const char *data, int length);

// The whole file into bytes; false (bytes untouched) when it cannot be opened for reading.
bool readFileBytes(const QString &path, QByteArray &bytes);

// Held by whoever writes a table's cache, edit or read copies as a set within the process:
// the save routine from its cache copy to its edit copy, the upload pass from its look at the
// queue to its replacement of the read and edit copies, and the edit-copy lookup. So a copy
// never ends up older than the last save.
QMutex &tableCopiesMutex();
