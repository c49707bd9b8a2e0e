// Decodes a chunked HTTP body over whatever receive boundaries its bytes arrive in: size lines
// in hexadecimal (extensions ignored, no digits read as 0), data, CR LF; the zero-size chunk
// ends it and the trailer is not read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ChunkedDecoder
{
public:
    // Receives each piece of chunk data as it is decoded; false stops the decoding.
    using Sink = std::function<bool(const char *data, std::int64_t length)>;

    explicit ChunkedDecoder(Sink sink);
    // Feeds received bytes; false when the sink refused a piece or the body is malformed.
    bool feed(const char *data, std::int64_t length);
    bool finished() const { return m_state == State::Done; }
    bool failed() const { return m_state == State::Failed; }

private:
    enum class State { SizeLine, Data, DataEnd, Done, Failed };

    Sink m_sink;
    State m_state = State::SizeLine;
    std::string m_line;
    std::int64_t m_remaining = 0;
    int m_endBytes = 0;
};
