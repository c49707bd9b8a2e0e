/*
 * Decodes the body as a state machine that can stop at any byte and go on with the next feed(). A
 * size line leads to data, data to its line end, and that to the next size line, until a size of
 * zero. The partial line, the bytes left in the chunk and the line-end count live in members,
 * which is what carries a call's unfinished piece over. Done and Failed are final: further bytes
 * are ignored, and feed() keeps returning true after the one and false after the other.
 */
#include "ChunkedDecoder.h"

#include <algorithm>
#include <cstring>

namespace {
// A size line longer than this is no size line.
constexpr std::size_t kMaxSizeLine = 4096;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Leading white space skipped, hex digits read, anything after them ignored; -1 on overflow.
std::int64_t chunkSize(const std::string &line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    std::int64_t size = 0;
    for (; i < line.size() && hexDigit(line[i]) >= 0; ++i) {
        // Tested before multiplying: the largest size let through, 2^59 - 1, times 16 plus 15 is
        // exactly INT64_MAX.
        if (size > (INT64_MAX >> 4))
            return -1;
        size = size * 16 + hexDigit(line[i]);
    }
    return size;
}
} // namespace

ChunkedDecoder::ChunkedDecoder(Sink sink)
    : m_sink(std::move(sink))
{
}

bool ChunkedDecoder::feed(const char *data, std::int64_t length)
{
    const char *end = data + length;
    while (data < end && m_state != State::Done && m_state != State::Failed) {
        switch (m_state) {
        case State::SizeLine: {
            const char *newline = static_cast<const char *>(std::memchr(data, '\n', std::size_t(end - data)));
            const char *stop = newline ? newline : end;
            m_line.append(data, std::size_t(stop - data));
            data = newline ? newline + 1 : end;
            // Tested even when no newline has come, so a line that never ends cannot grow m_line
            // call after call.
            if (m_line.size() > kMaxSizeLine) {
                m_state = State::Failed;
                break;
            }
            if (!newline)
                break;
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            m_remaining = chunkSize(m_line);
            m_line.clear();
            m_state = m_remaining < 0 ? State::Failed : m_remaining == 0 ? State::Done : State::Data;
            break;
        }
        case State::Data: {
            // With 10 bytes left in the chunk and 4 received, the sink gets 4 and m_remaining
            // stays at 6 for the next call.
            const std::int64_t take = std::min<std::int64_t>(m_remaining, end - data);
            if (!m_sink(data, take)) {
                m_state = State::Failed;
                break;
            }
            data += take;
            m_remaining -= take;
            if (m_remaining == 0) {
                m_state = State::DataEnd;
                // Counts the CRs before the LF; a member, since the two may arrive in different
                // calls. A second CR fails.
                m_endBytes = 0;
            }
            break;
        }
        case State::DataEnd:
            // The CR LF after the data; a bare LF is taken as well.
            if (*data == '\n') {
                m_state = State::SizeLine;
            } else if (*data != '\r' || ++m_endBytes > 1) {
                m_state = State::Failed;
            }
            ++data;
            break;
        case State::Done:
        case State::Failed: break;
        }
    }
    return m_state != State::Failed;
}
