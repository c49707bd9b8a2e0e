// DES (FIPS 46-3) and the two-key triple-DES stream cipher of table files:
// E(K1) D(K2) E(K1) per 8-byte block in ECB mode, plus one final block that carries the
// 0-7 trailing bytes and their count in its last byte.
#pragma once

#include <cstdint>

class QIODevice;

struct DesKeySchedule
{
    std::uint32_t subkeys[16][2]; // in the order the block routine runs them
    std::uint8_t encrypt; // 1: encryption schedule, 0: decryption schedule
};

// Builds the schedule of an 8-byte key (parity bits ignored).
void desKeySchedule(const std::uint8_t key[8], DesKeySchedule *schedule, bool encrypt);
// Transforms one 8-byte block in place.
void desBlock(const DesKeySchedule *schedule, std::uint8_t block[8]);

// Enciphers (encipher = true) or deciphers all of the source, from position 0, into the target.
// The ciphertext is always 8 * (floor(size / 8) + 1) bytes. Throws RVNException (empty message,
// code -1) on a short read, and when deciphering meets a final block whose count byte is above 7
// (a wrong key or damaged data); what was written before stays in the target.
void cipherStream(QIODevice *source, QIODevice *target, const std::uint8_t key[16], bool encipher);
