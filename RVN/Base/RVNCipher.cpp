/*
 * Enciphers or deciphers a device in 8-byte blocks with triple DES under a 16-byte key, each block
 * on its own. cipherStream() makes one schedule from each key half, runs the whole blocks through
 * tripleBlock() in chunks, then handles a final block that holds the leftover bytes and their
 * count. Enciphered output is therefore 1 to 8 bytes longer than its input: 13 bytes become 16,
 * and 16 become 24. The lookup tables are built on first use and only read afterwards.
 */
#include "RVNCipher.h"

#include "RVNException.h"

#include <QByteArray>
#include <QIODevice>
#include <cstring>

namespace {

// Tables of the standard, with bits numbered 1..n from the most significant end.
const std::uint8_t IP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22, 14,
    6, 64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3, 61, 53, 45, 37, 29,
    21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// The inverse of IP: IP moves bit 58 to place 1, and FP moves bit 1 back to place 58.
// tripleBlock() depends on this when it leaves out the inner permutations.
const std::uint8_t FP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31, 38, 6, 46, 14, 54, 22, 62,
    30, 37, 5, 45, 13, 53, 21, 61, 29, 36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27, 34, 2, 42, 10, 50,
    18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25};

const std::uint8_t P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10, 2, 8, 24, 14, 32, 27, 3, 9, 19,
    13, 30, 6, 22, 11, 4, 25};

const std::uint8_t PC1[56]
    = {57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36, 63,
        55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4};

const std::uint8_t PC2[48] = {14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// Left rotations before each round. They add up to 28, the width of a key half, so both halves end
// where they began.
const std::uint8_t Shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const std::uint8_t S[8][64]
    = {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8, 4,
           1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
        {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5, 0,
            14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
        {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1, 13,
            6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
        {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9, 10,
            6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
        {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6, 4,
            2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
        {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8, 9,
            14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
        {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6, 1,
            4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
        {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2, 7,
            11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}};

// Combined S-box and P tables, a 64-bit permutation per input byte for IP and FP: computed once
// from the tables above so the per-block work is lookups and shifts only.
struct Tables
{
    // Indexed by box and 6-bit input, with P already applied. Each box fills four output bits of
    // its own, so feistel() can simply OR the eight results.
    std::uint32_t sp[8][64];
    std::uint64_t ip[8][256];
    std::uint64_t fp[8][256];

    Tables()
    {
        for (int box = 0; box < 8; ++box) {
            for (int v = 0; v < 64; ++v) {
                // The outer two bits choose the row and the middle four the column. For v = 37
                // (100101) that is row 3, column 2, so entry 50 of the box.
                const int row = ((v >> 4) & 2) | (v & 1);
                const int col = (v >> 1) & 0xF;
                const std::uint32_t s = S[box][row * 16 + col];
                // Box 0 lands in the top four bits and box 7, with shift 0, in the lowest.
                const std::uint32_t preP = s << (28 - 4 * box);
                std::uint32_t out = 0;
                for (int i = 0; i < 32; ++i) {
                    if (preP & (0x80000000u >> (P[i] - 1)))
                        out |= 0x80000000u >> i;
                }
                sp[box][v] = out;
            }
        }
        fillPermutation(IP, ip);
        fillPermutation(FP, fp);
    }

    static void fillPermutation(const std::uint8_t table[64], std::uint64_t out[8][256])
    {
        // A permutation moves each bit independently of the others, so the contribution of each
        // byte can be worked out alone and combined later with OR.
        for (int byte = 0; byte < 8; ++byte) {
            for (int v = 0; v < 256; ++v) {
                const std::uint64_t in = std::uint64_t(v) << (56 - 8 * byte);
                std::uint64_t result = 0;
                for (int i = 0; i < 64; ++i) {
                    // An entry of 58 tests the bit at shift 64 - 58 = 6, because the entries count
                    // from 1 at the top.
                    if (in & (std::uint64_t(1) << (64 - table[i])))
                        result |= std::uint64_t(1) << (63 - i);
                }
                out[byte][v] = result;
            }
        }
    }
};

const Tables &tables()
{
    // The language runs this initialisation once, even when several threads arrive together.
    static const Tables t;
    return t;
}

inline std::uint64_t permute(const std::uint64_t table[8][256], std::uint64_t x)
{
    std::uint64_t r = 0;
    for (int byte = 0; byte < 8; ++byte)
        r |= table[byte][(x >> (56 - 8 * byte)) & 0xFF];
    return r;
}

// f(R, K): the eight 6-bit groups of E(R) are the windows of R rotated right by one bit.
inline std::uint32_t feistel(const std::uint32_t sp[8][64], std::uint32_t r, const std::uint32_t k[2])
{
    // After the rotation the top six bits are bits 32, 1, 2, 3, 4 and 5 of R, which is the first
    // group of E.
    const std::uint32_t t = (r >> 1) | (r << 31);
    // Windows start four bits apart, so neighbours share two bits, and the last one wraps round
    // the end of t. k[0] feeds the boxes at even indexes and k[1] those at odd ones; the mask
    // drops whatever else the shifts bring down.
    return sp[0][((t >> 26) ^ (k[0] >> 24)) & 0x3F] | sp[1][((t >> 22) ^ (k[1] >> 24)) & 0x3F]
        | sp[2][((t >> 18) ^ (k[0] >> 16)) & 0x3F] | sp[3][((t >> 14) ^ (k[1] >> 16)) & 0x3F]
        | sp[4][((t >> 10) ^ (k[0] >> 8)) & 0x3F] | sp[5][((t >> 6) ^ (k[1] >> 8)) & 0x3F]
        | sp[6][((t >> 2) ^ k[0]) & 0x3F] | sp[7][(((t << 2) | (t >> 30)) ^ k[1]) & 0x3F];
}

inline void rounds(const std::uint32_t sp[8][64], const DesKeySchedule &ks, std::uint32_t &l, std::uint32_t &r)
{
    // Two rounds per pass with the roles of l and r exchanged, which saves a swap after every
    // round.
    for (int i = 0; i < 16; i += 2) {
        l ^= feistel(sp, r, ks.subkeys[i]);
        r ^= feistel(sp, l, ks.subkeys[i + 1]);
    }
    // The halves leave in reversed order. That is what lets the same rounds with reversed subkeys
    // undo them, and what the next pass in tripleBlock() expects as input.
    std::swap(l, r);
}

inline std::uint64_t load64(const std::uint8_t *p)
{
    // The first byte becomes the most significant on any machine, matching the bit numbering of
    // the tables.
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline void store64(std::uint8_t *p, std::uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = std::uint8_t(v);
        v >>= 8;
    }
}

// A, B, A in one pass: the final permutation of one DES and the initial permutation of the
// next cancel, so only the outer ones are applied.
inline void tripleBlock(const Tables &t, const DesKeySchedule &a, const DesKeySchedule &b, std::uint8_t *block)
{
    const std::uint64_t x = permute(t.ip, load64(block));
    std::uint32_t l = std::uint32_t(x >> 32);
    std::uint32_t r = std::uint32_t(x);
    rounds(t.sp, a, l, r);
    rounds(t.sp, b, l, r);
    rounds(t.sp, a, l, r);
    store64(block, permute(t.fp, (std::uint64_t(l) << 32) | r));
}

[[noreturn]] void shortRead()
{
    // A failed read and an invalid final block raise the same exception, with no text to show.
    throw RVNException(QString(), -1);
}

constexpr qint64 ChunkBlocks = 8192; // 64 KiB per device read or write

} // namespace

void desKeySchedule(const std::uint8_t key[8], DesKeySchedule *schedule, bool encrypt)
{
    const std::uint64_t k = load64(key);
    std::uint32_t c = 0, d = 0;
    // The lowest bit of each key byte is never picked, so keys that differ only there give the
    // same schedule.
    for (int i = 0; i < 28; ++i) {
        c = (c << 1) | std::uint32_t((k >> (64 - PC1[i])) & 1);
        d = (d << 1) | std::uint32_t((k >> (64 - PC1[28 + i])) & 1);
    }
    for (int round = 0; round < 16; ++round) {
        // The rotations build up from round to round, so the rounds are computed in order even
        // when they are stored in reverse.
        for (int s = 0; s < Shifts[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        const std::uint64_t cd = (std::uint64_t(c) << 28) | d; // 56 bits, bit 1 at position 55
        std::uint8_t groups[8] = {};
        for (int i = 0; i < 48; ++i) {
            const std::uint8_t bit = std::uint8_t((cd >> (56 - PC2[i])) & 1);
            // Six bits go into each group, the first one highest: i = 0 to 5 fill group 0, and i =
            // 47 ends group 7.
            groups[i / 6] = std::uint8_t((groups[i / 6] << 1) | bit);
        }
        // Even groups in the first word, odd ones in the second, one byte each, as feistel() reads them.
        const int slot = encrypt ? round : 15 - round;
        // For deciphering, round 0 goes into slot 15. rounds() can then walk the slots upwards in
        // both directions.
        schedule->subkeys[slot][0] = (std::uint32_t(groups[0]) << 24) | (std::uint32_t(groups[2]) << 16)
            | (std::uint32_t(groups[4]) << 8) | groups[6];
        schedule->subkeys[slot][1] = (std::uint32_t(groups[1]) << 24) | (std::uint32_t(groups[3]) << 16)
            | (std::uint32_t(groups[5]) << 8) | groups[7];
    }
    schedule->encrypt = encrypt ? 1 : 0;
}

void desBlock(const DesKeySchedule *schedule, std::uint8_t block[8])
{
    // Works in place; the direction was fixed when the schedule was made.
    const Tables &t = tables();
    const std::uint64_t x = permute(t.ip, load64(block));
    std::uint32_t l = std::uint32_t(x >> 32);
    std::uint32_t r = std::uint32_t(x);
    rounds(t.sp, *schedule, l, r);
    store64(block, permute(t.fp, (std::uint64_t(l) << 32) | r));
}

void cipherStream(QIODevice *source, QIODevice *target, const std::uint8_t key[16], bool encipher)
{
    std::uint8_t k[16];
    std::memcpy(k, key, sizeof k);
    DesKeySchedule a, b;
    desKeySchedule(k, &a, encipher);
    // The middle pass runs the opposite way: encrypt, decrypt, encrypt when enciphering, and the
    // mirror image when deciphering. Giving both schedules the same direction would change the
    // format.
    desKeySchedule(k + 8, &b, !encipher);
    const Tables &t = tables();

    // All counts come from size(), so the source must know its size and stand at its start.
    const qint64 size = source->size();
    const qint64 blocks = size / 8;
    // Deciphering keeps the last block apart: it carries the count of real bytes.
    qint64 whole = encipher ? blocks : blocks - 1;

    // At least one block is allocated, since whole is 0 for short input and -1 when an empty
    // source is deciphered. The loop is then skipped.
    QByteArray buffer(int(qMin(qMax<qint64>(whole, 1), ChunkBlocks) * 8), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<std::uint8_t *>(buffer.data());
    while (whole > 0) {
        const qint64 n = qMin(whole, ChunkBlocks);
        const qint64 got = source->read(buffer.data(), n * 8);
        // A failed read gives -1, which counts as no blocks here.
        const qint64 full = qMax<qint64>(got, 0) / 8;
        for (qint64 i = 0; i < full; ++i)
            tripleBlock(t, a, b, bytes + 8 * i);
        // Complete blocks of a short read are still written before the exception, so the target
        // can hold partial output after a failure.
        if (full > 0)
            target->write(buffer.constData(), full * 8);
        if (got != n * 8)
            shortRead();
        whole -= n;
    }

    std::uint8_t last[8] = {};
    if (encipher) {
        // A tail of 0 still produces a final block, because deciphering expects one every time.
        const qint64 tail = size % 8;
        if (tail > 0 && source->read(reinterpret_cast<char *>(last), tail) != tail)
            shortRead();
        // The tail is at most 7 bytes, so the last place is free for the count. For 13 bytes, one
        // whole block leaves 5: five data bytes, two zeros, then the 5.
        last[7] = std::uint8_t(tail);
        tripleBlock(t, a, b, last);
        target->write(reinterpret_cast<const char *>(last), 8);
    } else {
        // The blocks before this one are already in the target, so a throw from here on leaves
        // them there.
        if (source->read(reinterpret_cast<char *>(last), 8) != 8)
            shortRead();
        tripleBlock(t, a, b, last);
        if (last[7] > 7)
            shortRead(); // not a final block of ours: wrong key or damaged data
        // A count of 0 means the original length was a multiple of 8 and this block carries no
        // data.
        if (last[7] > 0)
            target->write(reinterpret_cast<const char *>(last), last[7]);
    }
}
