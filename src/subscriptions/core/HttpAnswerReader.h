#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "subscriptions/core/HttpAnswerHead.h"

namespace tamsik {

// The most a server may send of header fields for one answer: its head, the heads of the
// informational answers (1xx) before it and the trailer fields of a chunked body, all together.
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// Reads one HTTP/1.x answer from the bytes of its connection as they come: the head, then the
// body with its chunked framing taken off (its content coding, gzip or other, is left). The
// informational answers (1xx) before it are passed over. It never holds more than
// kMaxHeaderBytes and a chunk-size line besides the bytes it is given.
class HttpAnswerReader {
public:
    enum class State {
        // The head has not arrived whole.
        Head,
        // The head is in; the body comes.
        Body,
        // The whole answer is in.
        Complete,
        // Header fields went past kMaxHeaderBytes.
        HeadTooLarge,
        // Not an HTTP/1.x answer, or a body whose framing does not read.
        Malformed,
    };

    // Takes the next bytes of the connection and appends those of the body to `body`. Bytes past
    // the end of the answer, and any once it is complete or failed, are ignored.
    void read(std::string_view bytes, std::string& body);
    // The server closed the connection: this completes a body that runs to the close. An answer
    // still missing bytes stays where it was.
    void close();

    State state() const { return m_state; }
    // From Body on.
    const HttpAnswerHead& head() const { return m_head; }
    // The body's length as Content-Length announced it; nothing for a chunked body or one that
    // runs to the close.
    std::optional<std::int64_t> announcedLength() const { return m_announcedLength; }

private:
    enum class Framing { Length, Chunked, ToTheClose };
    enum class ChunkPart { SizeLine, Data, DataEnd, Trailer };
    enum class Line { Incomplete, Whole, TooLong };

    std::string_view readHead(std::string_view bytes);
    void startBody();
    std::string_view readBody(std::string_view bytes, std::string& body);
    std::string_view readChunked(std::string_view bytes, std::string& body);
    Line readLine(std::string_view& bytes, std::size_t limit, std::string& line);

    State m_state = State::Head;
    HttpAnswerHead m_head;
    // What has come of the head, of a chunk-size line or of a trailer field.
    std::string m_pending;
    std::size_t m_headerBytesLeft = kMaxHeaderBytes;
    std::optional<std::int64_t> m_announcedLength;
    Framing m_framing = Framing::ToTheClose;
    ChunkPart m_chunkPart = ChunkPart::SizeLine;
    // Of the body announced by Content-Length, or of the current chunk.
    std::int64_t m_bytesLeft = 0;
};

} // namespace tamsik
