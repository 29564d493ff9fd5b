#include "subscriptions/core/HttpAnswerReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

using State = HttpAnswerReader::State;

const char* Name(State state) {
    switch (state) {
    case State::Head:
        return "Head";
    case State::Body:
        return "Body";
    case State::Complete:
        return "Complete";
    case State::HeadTooLarge:
        return "HeadTooLarge";
    case State::Malformed:
        return "Malformed";
    }
    return "?";
}

// A head of `total` bytes in all, its blank line included, that announces an empty body.
std::string HeadOfSize(std::size_t total) {
    const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nX-Bourrage: ";
    const std::string end = "\r\n\r\n";
    return start + std::string(total - start.size() - end.size(), 'b') + end;
}

std::string Repeated(std::string_view text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

constexpr std::string_view kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// What the server sends, whether it then closes the connection, and where the reader ends up.
struct AnswerRow {
    const char* name;
    std::string bytes;
    bool closed = false;
    State state = State::Complete;
    int status = 200;
    std::string body{};
    std::optional<std::int64_t> announcedLength{};
};

void PrintTo(const AnswerRow& row, std::ostream* out) {
    *out << row.name;
}

class AnAnswer : public ::testing::TestWithParam<AnswerRow> {};

// Bytes come in pieces of any size; a byte at a time finds every boundary between two reads.
TEST_P(AnAnswer, ReadsTheSameWholeOrAByteAtATime) {
    const AnswerRow& row = GetParam();
    for (const std::size_t piece : {row.bytes.size(), std::size_t{1}}) {
        SCOPED_TRACE(piece == 1 ? "a byte at a time" : "whole");
        HttpAnswerReader reader;
        std::string body;
        for (std::size_t at = 0; at < row.bytes.size(); at += piece) {
            reader.read(std::string_view(row.bytes).substr(at, piece), body);
        }
        if (row.closed) {
            reader.close();
        }
        EXPECT_EQ(Name(reader.state()), std::string(Name(row.state)));
        if (row.state == State::Body || row.state == State::Complete) {
            EXPECT_EQ(reader.head().status, row.status);
            EXPECT_EQ(body, row.body);
            EXPECT_EQ(reader.announcedLength(), row.announcedLength);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnAnswer,
    ::testing::Values(
        AnswerRow{.name = "a body of the announced length",
                  .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
                  .body = "hello",
                  .announcedLength = 5},
        AnswerRow{.name = "bytes past the announced length are not the body's",
                  .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello",
                  .body = "he",
                  .announcedLength = 2},
        AnswerRow{.name = "lines ended by LF alone",
                  .bytes = "HTTP/1.0 200 OK\nContent-Length: 2\n\nok",
                  .body = "ok",
                  .announcedLength = 2},
        AnswerRow{.name = "a chunked body with extensions and trailer fields",
                  .bytes = std::string(kChunkedHead) +
                           "5;nom=valeur\r\nhello\r\nA\r\n0123456789\r\n0\r\nX-Fin: oui\r\n\r\n",
                  .body = "hello0123456789"},
        AnswerRow{.name = "chunked framing goes before a length",
                  .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "2\r\nok\r\n0\r\n\r\n",
                  .body = "ok"},
        AnswerRow{.name = "a body up to the close, the connection still open",
                  .bytes = "HTTP/1.1 200 OK\r\n\r\nsans fin",
                  .state = State::Body,
                  .body = "sans fin"},
        AnswerRow{.name = "a body up to the close, closed",
                  .bytes = "HTTP/1.1 200 OK\r\n\r\nsans fin",
                  .closed = true,
                  .body = "sans fin"},
        AnswerRow{.name = "a length cut short by the close",
                  .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
                  .closed = true,
                  .state = State::Body,
                  .body = "abc",
                  .announcedLength = 10},
        AnswerRow{.name = "a chunked body cut short by the close",
                  .bytes = std::string(kChunkedHead) + "5\r\nhel",
                  .closed = true,
                  .state = State::Body,
                  .body = "hel"},
        AnswerRow{.name = "a head cut short by the close",
                  .bytes = "HTTP/1.1 200 OK\r\nContent-Le",
                  .closed = true,
                  .state = State::Head},
        AnswerRow{.name = "informational answers before the answer are passed over",
                  .bytes = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n"
                           "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
                  .status = 404,
                  .announcedLength = 0},
        AnswerRow{.name = "no body after 304, whatever the length says",
                  .bytes = "HTTP/1.1 304 Not Modified\r\nContent-Length: 50\r\n\r\n",
                  .status = 304},
        AnswerRow{.name = "two lengths that differ",
                  .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
                  .state = State::Malformed},
        AnswerRow{.name = "a length that is no number",
                  .bytes = "HTTP/1.1 200 OK\r\nContent-Length: cinq\r\n\r\nhello",
                  .state = State::Malformed},
        AnswerRow{.name = "an answer that is not HTTP",
                  .bytes = "SSH-2.0-OpenSSH_9.2\r\n\r\n",
                  .state = State::Malformed},
        AnswerRow{.name = "a chunk size that is no number",
                  .bytes = std::string(kChunkedHead) + "zz\r\nhello\r\n0\r\n\r\n",
                  .state = State::Malformed},
        AnswerRow{.name = "a chunk longer than its size",
                  .bytes = std::string(kChunkedHead) + "3\r\nhello\r\n0\r\n\r\n",
                  .state = State::Malformed},
        AnswerRow{.name = "a chunk-size line that never ends",
                  .bytes = std::string(kChunkedHead) + "5;" + std::string(64 * 1024, 'e'),
                  .state = State::Malformed},
        AnswerRow{.name = "a head of exactly the limit",
                  .bytes = HeadOfSize(kMaxHeaderBytes),
                  .announcedLength = 0},
        AnswerRow{.name = "a head a byte past the limit",
                  .bytes = HeadOfSize(kMaxHeaderBytes + 1),
                  .state = State::HeadTooLarge},
        AnswerRow{.name = "a header line that never ends",
                  .bytes = "HTTP/1.1 200 OK\r\nX-Sans-Fin: " + std::string(1024 * 1024, 'a'),
                  .state = State::HeadTooLarge},
        AnswerRow{.name = "header lines that never stop",
                  .bytes = "HTTP/1.1 200 OK\r\n" + Repeated("X-Encore: une ligne de plus\r\n", 40'000),
                  .state = State::HeadTooLarge},
        AnswerRow{
            .name = "informational answers count towards the limit",
            .bytes = Repeated("HTTP/1.1 100 Continue\r\nX-Bourrage: " + std::string(1000, 'b') + "\r\n\r\n",
                              70) +
                     "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
            .state = State::HeadTooLarge},
        AnswerRow{.name = "trailer fields count towards the limit",
                  .bytes = std::string(kChunkedHead) + "2\r\nok\r\n0\r\n" +
                           Repeated("X-Fin: " + std::string(1000, 'f') + "\r\n", 70) + "\r\n",
                  .state = State::HeadTooLarge}));

} // namespace
} // namespace tamsik
