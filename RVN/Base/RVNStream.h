// In-memory streams and zlib compression from one stream into another. Together with the
// cipher (RVNCipher.h) they produce and read the payload of table files; the XML documents
// load and save through GBlockMemoryStream. The caller owns every stream it passes or receives.
#pragma once

#include <QBuffer>
#include <QIODevice>
#include <QVector>

// A QBuffer that opens itself on construction and owns its bytes.
class GMemoryStream : public QBuffer
{
    Q_OBJECT
public:
    explicit GMemoryStream(QIODevice::OpenMode mode);
};

// A device that keeps its contents in 3800-byte blocks, so growing never copies what was
// already written. Reads and writes continue from the stream's own position; switch between
// writing and reading with seek().
class GBlockMemoryStream : public QIODevice
{
    Q_OBJECT
public:
    static constexpr qint64 BlockSize = 3800;

    explicit GBlockMemoryStream(QIODevice::OpenMode mode);
    ~GBlockMemoryStream() override;

    // Append and Truncate imply WriteOnly; a mode without read or write access is refused with
    // the warning "QBuffer::open: Buffer access not specified". Opening never clears the contents.
    bool open(OpenMode mode) override;
    qint64 size() const override;
    bool seek(qint64 pos) override;
    // Discards the contents (unlike QIODevice::reset, which only rewinds).
    bool reset() override;
    bool canReadLine() const override;

    qint64 blockCount() const { return m_blockCount; }
    qint64 currentBlock() const { return m_currentBlock; }
    qint64 offsetInBlock() const { return m_offsetInBlock; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    void clearBlocks();
    void advance(qint64 step);

    QVector<QByteArray *> m_blocks;
    bool m_ownsBlocks = true;
    qint64 m_size = 0;
    qint64 m_position = 0;
    qint64 m_blockCount = 0;
    qint64 m_currentBlock = 0;
    qint64 m_offsetInBlock = 0;
};

// Compresses the whole source into the target at the target's position, in 61440-byte
// windows. Returns the last zlib status: 1 (stream end) for a non-empty source, 0 for an empty
// one (which writes nothing at all), negative on a zlib failure.
int compressStream(QIODevice *source, QIODevice *target);

// Inflates the zlib stream held in the source into the target. Truncated or corrupt input
// yields what could be inflated; it always ends.
void decompressStream(QIODevice *source, QIODevice *target);

// As decompressStream, but says whether the zlib stream ended properly (its trailer checked).
bool decompressStreamComplete(QIODevice *source, QIODevice *target);

enum class InflateResult {
    Complete, // the stream ended properly
    Incomplete, // truncated or corrupt: what could be inflated was written
    TooLarge, // it would inflate past the bound: at most the bound was written
};
// Inflates as decompressStreamComplete does, checking the bound (bytes; negative: none) while
// inflating, so a small stream that inflates without end costs neither the time nor the memory
// of its full size. A null target only measures: nothing is kept.
InflateResult decompressStreamBounded(QIODevice *source, QIODevice *target, qint64 maxOutput);

// New streams positioned at 0, or null for a null source; the caller deletes them.
GMemoryStream *compressToMemoryStream(QIODevice *source);
GBlockMemoryStream *decompressToBlockStream(QIODevice *source);
