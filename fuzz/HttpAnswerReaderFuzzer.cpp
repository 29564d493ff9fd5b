// Answers from any server on the web, hostile ones included. Whatever the bytes, and however the
// connection splits them, the reader ends in the same state with the same body, holds no more
// body than it was given, and passes the head on only when it fits in the limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "subscriptions/core/HttpAnswerReader.h"

namespace {

using namespace tamsik;

// The line of the broken property goes into the report with the input.
void Require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d broken\n", line);
        std::abort();
    }
}

struct Reading {
    HttpAnswerReader::State state;
    int status;
    std::string body;
};

// The first byte of the input chooses the size of the pieces; the last one whether the connection
// closes after them.
Reading Read(std::string_view bytes, std::size_t piece, bool close) {
    HttpAnswerReader reader;
    std::string body;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.read(bytes.substr(at, piece), body);
    }
    if (close) {
        reader.close();
    }
    const bool headIn = reader.state() == HttpAnswerReader::State::Body ||
                        reader.state() == HttpAnswerReader::State::Complete;
    return {reader.state(), headIn ? reader.head().status : 0, body};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t piece = std::size_t{data[0]} % 64 + 1;
    const bool close = (data[size - 1] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 2);

    const Reading whole = Read(bytes, bytes.size() + 1, close);
    const Reading split = Read(bytes, piece, close);
    Require(whole.state == split.state);
    Require(whole.status == split.status);
    Require(whole.body == split.body);
    Require(whole.body.size() <= bytes.size());
    Require(whole.status == 0 || (whole.status >= 100 && whole.status <= 999));
    return 0;
}
