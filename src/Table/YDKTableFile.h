// The table file (".ydk"): the spreadsheet document and the filling-configuration XML behind a
// five-word header, enciphered with the table-file key and then zlib-compressed. The same bytes
// travel to and from the document service.
#pragma once

#include <QByteArray>
#include <QString>

class QMutex;

// The largest image (header and both parts) a table file holds; the largest real table is a
// small fraction of it. Reading stops inflating at this size, so a file that inflates without
// end is refused at once; writing refuses a larger image, so no table is written that could
// not be read back.
constexpr qint64 kMaxTableImageSize = 64 * 1024 * 1024;

// Writes the two parts to the path in one step (YDKAtomicFile): an existing table survives a
// failed write, and a reported write is on disk. Returns false on failure, and for parts too
// large for one image.
bool writeTableFile(const QByteArray &part1, const QByteArray &part2, const QString &path);

// Reads the two parts. Returns false, leaving both outputs untouched, when the file is missing,
// empty, not a complete zlib stream, inflates past kMaxTableImageSize, is not enciphered with
// our key, or its header points outside the image.
bool readTableFile(const QString &path, QByteArray &part1, QByteArray &part2);

// The decoding half of readTableFile, on the file's bytes.
bool decodeTableFileBytes(const QByteArray &fileBytes, QByteArray &part1, QByteArray &part2);

// Enciphers then compresses one buffer (the writer's transform).
QByteArray encipherAndCompress(const char *data, int length);
// Decompresses then deciphers one buffer. Throws RVNException (empty message) when the
// decompressed data is shorter than one cipher block, longer than a table image, or its final
// block is not ours.
QByteArray decompressAndDecipher(const char *data, int length);

// The whole file into bytes; false (bytes untouched) when it cannot be opened for reading.
bool readFileBytes(const QString &path, QByteArray &bytes);

// Held by whoever writes a table's cache, edit or read copies as a set within the process:
// the save routine from its cache copy to its edit copy, the upload pass from its look at the
// queue to its replacement of the read and edit copies, and the edit-copy lookup. So a copy
// never ends up older than the last save.
QMutex &tableCopiesMutex();
