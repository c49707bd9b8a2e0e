// MD5 digest (RFC 1321) of the updater and its download library: feed bytes in pieces, then
// take the 16-byte digest or its 32 lower-case hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Md5
{
public:
    Md5();
    void update(const void *data, std::size_t length);
    // Ends the digest; further updates start nothing new until reset().
    void finish(unsigned char digest[16]);
    std::string hexDigest();
    void reset();

private:
    void transform(const unsigned char block[64]);

    std::uint32_t m_state[4];
    std::uint64_t m_length = 0; // bytes fed so far
    unsigned char m_buffer[64];
};
