/*
 * Moves bytes between devices through zlib, and stores growing contents in a list of fixed-size
 * blocks. The block stream tracks its place twice, as a linear position and as a block index with
 * an offset, and seeks, reads and writes must move both together. The zlib functions rewind their
 * source to 0 but write at the target's current position, so the target must be rewound before its
 * contents are read back. All inflating runs through decompressStreamBounded; its other callers
 * pass -1 for no bound and differ in how much of the result they report.
 */
#include "RVNStream.h"

#include <QtGlobal>
#include <cstring>
#include <zlib.h>

namespace {
constexpr int Window = 61440; // deflate input chunks and inflate output windows
constexpr int InflateFeed = 65536; // most input handed to inflate at once
} // namespace

GMemoryStream::GMemoryStream(QIODevice::OpenMode mode)
{
    open(mode);
}

GBlockMemoryStream::GBlockMemoryStream(QIODevice::OpenMode mode)
{
    if (mode & (Append | Truncate))
        mode |= WriteOnly;
    if (!(mode & ReadWrite)) {
        qWarning("QBuffer::open: Buffer access not specified");
        // The object exists but stays closed, so a caller learns of the refusal only through
        // isOpen().
        return;
    }
    QIODevice::open(mode);
}

GBlockMemoryStream::~GBlockMemoryStream()
{
    clearBlocks();
}

bool GBlockMemoryStream::open(OpenMode mode)
{
    if (mode & (Append | Truncate))
        mode |= WriteOnly;
    if (!(mode & ReadWrite)) {
        qWarning("QBuffer::open: Buffer access not specified");
        return false;
    }
    return QIODevice::open(mode);
}

qint64 GBlockMemoryStream::size() const
{
    return m_size;
}

bool GBlockMemoryStream::seek(qint64 pos)
{
    // Position 8000 becomes block 2, offset 400, since 8000 = 2 * 3800 + 400. The block need not
    // exist yet: reads check m_size first, and writes allocate before they copy.
    m_position = pos;
    m_currentBlock = pos / BlockSize;
    m_offsetInBlock = pos % BlockSize;
    return QIODevice::seek(pos);
}

bool GBlockMemoryStream::reset()
{
    clearBlocks();
    // The counters must drop to 0 together with the blocks, because reads and writes rely on them
    // before indexing the list.
    m_size = 0;
    m_blockCount = 0;
    return seek(0);
}

bool GBlockMemoryStream::canReadLine() const
{
    return isOpen();
}

void GBlockMemoryStream::clearBlocks()
{
    if (m_ownsBlocks)
        qDeleteAll(m_blocks);
    m_blocks.clear();
}

void GBlockMemoryStream::advance(qint64 step)
{
    // Callers cap the step at the room left in the block, so it can reach the block's end but not
    // cross it: from offset 3000, a step of 800 lands on offset 0 of the next block.
    if (m_offsetInBlock + step < BlockSize) {
        m_offsetInBlock += step;
    } else {
        ++m_currentBlock;
        m_offsetInBlock = 0;
    }
}

qint64 GBlockMemoryStream::readData(char *data, qint64 maxSize)
{
    if (m_position < 0 || maxSize <= 0)
        return 0;
    // Zero or negative at or past the end, where a read delivers 0 bytes rather than an error.
    const qint64 n = qMin(maxSize, m_size - m_position);
    if (n <= 0)
        return 0;
    qint64 done = 0;
    while (done < n) {
        // A read of 1000 bytes at offset 3500 takes 300 from this block and 700 from the next.
        const qint64 step = qMin(n - done, BlockSize - m_offsetInBlock);
        std::memcpy(data + done, m_blocks.at(int(m_currentBlock))->constData() + m_offsetInBlock, size_t(step));
        advance(step);
        done += step;
    }
    m_position += n;
    return n;
}

qint64 GBlockMemoryStream::writeData(const char *data, qint64 length)
{
    if (m_position < 0 || length <= 0)
        return 0;
    const qint64 end = m_position + length;
    // A write that ends within the contents overwrites them and leaves the size as it is.
    if (end > m_size) {
        if (end > BlockSize * m_blockCount) {
            // An end on a block boundary gets one block more: the first 3800 bytes give 3800 /
            // 3800 + 1 = 2 blocks, so a following write of up to 3800 bytes allocates nothing.
            const qint64 wanted = end / BlockSize + 1;
            // Grown by half at least: a stream written window by window must not copy its
            // block list on every write.
            if (wanted > m_blocks.capacity())
                m_blocks.reserve(int(qMax(wanted, qint64(m_blocks.capacity()) * 3 / 2)));
            while (m_blocks.size() < wanted) {
                auto *block = new QByteArray;
                block->resize(int(BlockSize));
                m_blocks.append(block);
            }
            m_blockCount = wanted;
        }
        m_size = end;
    }
    qint64 done = 0;
    while (done < length) {
        const qint64 step = qMin(length - done, BlockSize - m_offsetInBlock);
        std::memcpy(m_blocks.at(int(m_currentBlock))->data() + m_offsetInBlock, data + done, size_t(step));
        advance(step);
        done += step;
    }
    m_position = end;
    return length;
}

int compressStream(QIODevice *source, QIODevice *target)
{
    // The size is a 32-bit count in the file format's world; larger sources are not supported.
    const qint64 total = qMin<qint64>(source->size(), INT_MAX);
    source->seek(0);

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    int status = deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK)
        return status;
    // Without this return, zlib would still emit a header and trailer for no data. Inflating the
    // empty result later reports Incomplete, since it holds no zlib stream.
    if (total == 0) {
        deflateEnd(&zs);
        return 0;
    }

    QByteArray in(Window, Qt::Uninitialized);
    QByteArray out(Window, Qt::Uninitialized);
    qint64 remaining = total;
    while (remaining > 0) {
        const qint64 want = qMin<qint64>(remaining, Window);
        const qint64 got = source->read(in.data(), want);
        if (got <= 0) {
            // The source delivered less than it announced: finish with what we have.
            remaining = 0;
            zs.avail_in = 0;
        } else {
            remaining -= got;
            zs.avail_in = uInt(got);
        }
        zs.next_in = reinterpret_cast<Bytef *>(in.data());
        // Z_FINISH goes with the last chunk, or with an empty one when the source ran dry, so that
        // zlib writes out its pending data and the trailer.
        const int flush = remaining > 0 ? Z_NO_FLUSH : Z_FINISH;
        // A middle chunk repeats until its input is used up and the window was not filled; the
        // final one repeats until the status is no longer Z_OK, normally at the stream's end.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = Window;
            status = deflate(&zs, flush);
            const qint64 produced = Window - qint64(zs.avail_out);
            if (produced > 0)
                target->write(out.constData(), produced);
        } while (status == Z_OK && (flush == Z_FINISH || zs.avail_in > 0 || zs.avail_out == 0));
        if (status == Z_BUF_ERROR && flush == Z_NO_FLUSH)
            status = Z_OK; // no progress possible on a middle chunk is not an error
        if (status < 0)
            break;
    }
    if (status < 0) {
        deflateEnd(&zs);
        return status;
    }
    deflateEnd(&zs);
    return status;
}

bool decompressStreamComplete(QIODevice *source, QIODevice *target)
{
    return decompressStreamBounded(source, target, -1) == InflateResult::Complete;
}

InflateResult decompressStreamBounded(QIODevice *source, QIODevice *target, qint64 maxOutput)
{
    if (!source)
        return InflateResult::Incomplete;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, 15) != Z_OK)
        return InflateResult::Incomplete;
    source->seek(0);
    // The compressed input is held in memory whole; the bound limits only the output.
    QByteArray input = source->readAll();

    QByteArray out(Window, Qt::Uninitialized);
    qint64 offset = 0;
    const qint64 total = input.size();
    bool ended = false;
    bool failed = false;
    bool tooLarge = false;
    qint64 produced = 0;
    qint64 written = 0;
    // Each round fills one output window. A short window means the input ran out, ended or failed,
    // so only a full one leads to another round.
    do {
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = Window;
        while (zs.avail_out > 0) {
            // New input is fed only once zlib has used up the last piece, so one piece may span
            // several windows.
            if (zs.avail_in == 0) {
                if (offset >= total)
                    break;
                const qint64 feed = qMin<qint64>(InflateFeed, total - offset);
                zs.next_in = reinterpret_cast<Bytef *>(input.data() + offset);
                zs.avail_in = uInt(feed);
                offset += feed;
            }
            const int status = inflate(&zs, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                // Bytes after the stream's end are ignored and do not make the result Incomplete.
                ended = true;
                break;
            }
            if (status != Z_OK) {
                // Corrupt input (or no progress possible): stop instead of retrying it.
                failed = true;
                break;
            }
        }
        produced = Window - qint64(zs.avail_out);
        // With a bound of 100000, the first full window passes 61440 bytes and a second is cut to
        // 38560, which ends the loop. Output of exactly the bound is still accepted.
        if (maxOutput >= 0 && written + produced > maxOutput) {
            produced = maxOutput - written;
            tooLarge = true;
        }
        if (produced > 0 && target)
            target->write(out.constData(), produced);
        written += produced;
    } while (produced == Window && !ended && !failed && !tooLarge);
    inflateEnd(&zs);
    // Tested before ended, because the last window can both finish the stream and exceed the
    // bound.
    if (tooLarge)
        return InflateResult::TooLarge;
    return ended ? InflateResult::Complete : InflateResult::Incomplete;
}

void decompressStream(QIODevice *source, QIODevice *target)
{
    decompressStreamBounded(source, target, -1);
}

GMemoryStream *compressToMemoryStream(QIODevice *source)
{
    if (!source)
        return nullptr;
    auto *result = new GMemoryStream(QIODevice::ReadWrite);
    compressStream(source, result);
    // Compressing left the position at the end. An empty source gives an empty stream here, not
    // null.
    result->seek(0);
    return result;
}

GBlockMemoryStream *decompressToBlockStream(QIODevice *source)
{
    if (!source)
        return nullptr;
    auto *result = new GBlockMemoryStream(QIODevice::ReadWrite);
    decompressStream(source, result);
    result->seek(0);
    return result;
}
