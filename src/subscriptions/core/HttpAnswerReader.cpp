#include "subscriptions/core/HttpAnswerReader.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace tamsik {
namespace {

// Far more than a chunk size and its extensions need; an endless line is refused.
constexpr std::size_t kMaxChunkSizeLine = 4 * 1024;
// Enough for any length a 64-bit count holds.
constexpr std::size_t kMaxLengthDigits = 18;
constexpr std::size_t kMaxChunkSizeDigits = 15;

// The end of the blank line that ends a head, looked for from `from` on: the offset past it.
std::size_t HeadEnd(std::string_view text, std::size_t from) {
    for (std::size_t i = text.find('\n', from); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            return i + 2;
        }
        if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            return i + 3;
        }
    }
    return std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The comma-separated items of every value, trimmed, the empty ones left out; they point into
// `values`.
std::vector<std::string_view> Items(const std::vector<std::string>& values) {
    std::vector<std::string_view> items;
    for (const std::string& value : values) {
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = Trimmed(rest.substr(0, comma));
            if (!item.empty()) {
                items.push_back(item);
            }
            rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        }
    }
    return items;
}

bool IsChunked(std::string_view coding) {
    return std::ranges::equal(coding, std::string_view("chunked"), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

std::optional<std::int64_t> Number(std::string_view digits, int base, std::size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    return value;
}

// "1a2" or "1a2;name=value": the size of the chunk; nothing when the line does not read.
std::optional<std::int64_t> ChunkSize(std::string_view line) {
    const std::size_t end = line.find_first_of("; \t");
    const std::string_view after = line.substr(end == std::string_view::npos ? line.size() : end);
    if (!Trimmed(after).empty() && Trimmed(after).front() != ';') {
        return std::nullopt;
    }
    return Number(line.substr(0, end), 16, kMaxChunkSizeDigits);
}

} // namespace

void HttpAnswerReader::read(std::string_view bytes, std::string& body) {
    while (!bytes.empty() && (m_state == State::Head || m_state == State::Body)) {
        bytes = m_state == State::Head ? readHead(bytes) : readBody(bytes, body);
    }
}

void HttpAnswerReader::close() {
    if (m_state == State::Body && m_framing == Framing::ToTheClose) {
        m_state = State::Complete;
    }
}

std::string_view HttpAnswerReader::readHead(std::string_view bytes) {
    // The blank line may have begun in the bytes that came before.
    const std::size_t searchFrom = m_pending.size() < 2 ? 0 : m_pending.size() - 2;
    const std::size_t room = m_headerBytesLeft - m_pending.size();
    const std::size_t taken = std::min(room, bytes.size());
    const std::size_t before = m_pending.size();
    m_pending.append(bytes.substr(0, taken));
    const std::size_t end = HeadEnd(m_pending, searchFrom);
    if (end == std::string_view::npos) {
        if (bytes.size() > room) {
            m_state = State::HeadTooLarge;
        }
        return {};
    }
    std::optional<HttpAnswerHead> head = ParseHttpAnswerHead(std::string_view(m_pending).substr(0, end));
    m_headerBytesLeft -= end;
    m_pending.clear();
    bytes.remove_prefix(end - before);
    if (!head) {
        m_state = State::Malformed;
        return {};
    }
    // 100 Continue and the like announce the answer; 101 would end HTTP on the connection.
    if (head->status >= 100 && head->status < 200 && head->status != 101) {
        return bytes;
    }
    m_head = std::move(*head);
    startBody();
    return bytes;
}

// In the order HTTP decides it: no body for some statuses, then the transfer coding, then the
// length, else up to the close.
void HttpAnswerReader::startBody() {
    const int status = m_head.status;
    if (status < 200 || status == 204 || status == 304) {
        m_state = State::Complete;
        return;
    }
    const std::vector<std::string> transferEncodings = m_head.values("Transfer-Encoding");
    const std::vector<std::string_view> codings = Items(transferEncodings);
    if (!codings.empty()) {
        m_framing = IsChunked(codings.back()) ? Framing::Chunked : Framing::ToTheClose;
        m_state = State::Body;
        return;
    }
    const std::vector<std::string> contentLengths = m_head.values("Content-Length");
    const std::vector<std::string_view> lengths = Items(contentLengths);
    if (lengths.empty()) {
        m_framing = Framing::ToTheClose;
        m_state = State::Body;
        return;
    }
    const std::optional<std::int64_t> length = Number(lengths.front(), 10, kMaxLengthDigits);
    // A length sent twice must say the same both times.
    if (!length ||
        std::ranges::any_of(lengths, [&](std::string_view other) { return other != lengths.front(); })) {
        m_state = State::Malformed;
        return;
    }
    m_announcedLength = length;
    m_framing = Framing::Length;
    m_bytesLeft = *length;
    m_state = *length == 0 ? State::Complete : State::Body;
}

std::string_view HttpAnswerReader::readBody(std::string_view bytes, std::string& body) {
    switch (m_framing) {
    case Framing::Length: {
        const std::size_t taken = std::min(bytes.size(), static_cast<std::size_t>(m_bytesLeft));
        body.append(bytes.substr(0, taken));
        m_bytesLeft -= static_cast<std::int64_t>(taken);
        if (m_bytesLeft == 0) {
            m_state = State::Complete;
        }
        return bytes.substr(taken);
    }
    case Framing::ToTheClose:
        body.append(bytes);
        return {};
    case Framing::Chunked:
        return readChunked(bytes, body);
    }
    return {};
}

std::string_view HttpAnswerReader::readChunked(std::string_view bytes, std::string& body) {
    std::string line;
    switch (m_chunkPart) {
    case ChunkPart::SizeLine: {
        const Line read = readLine(bytes, kMaxChunkSizeLine, line);
        if (read == Line::TooLong) {
            m_state = State::Malformed;
        } else if (read == Line::Whole) {
            const std::optional<std::int64_t> size = ChunkSize(line);
            if (!size) {
                m_state = State::Malformed;
            } else {
                m_bytesLeft = *size;
                m_chunkPart = *size == 0 ? ChunkPart::Trailer : ChunkPart::Data;
            }
        }
        return bytes;
    }
    case ChunkPart::Data: {
        const std::size_t taken = std::min(bytes.size(), static_cast<std::size_t>(m_bytesLeft));
        body.append(bytes.substr(0, taken));
        m_bytesLeft -= static_cast<std::int64_t>(taken);
        if (m_bytesLeft == 0) {
            m_chunkPart = ChunkPart::DataEnd;
        }
        return bytes.substr(taken);
    }
    case ChunkPart::DataEnd: {
        // Nothing but the line break may follow the data of a chunk.
        const Line read = readLine(bytes, 2, line);
        if (read == Line::TooLong || (read == Line::Whole && !line.empty())) {
            m_state = State::Malformed;
        } else if (read == Line::Whole) {
            m_chunkPart = ChunkPart::SizeLine;
        }
        return bytes;
    }
    case ChunkPart::Trailer: {
        const std::size_t pendingBefore = m_pending.size();
        const std::size_t sizeBefore = bytes.size();
        const Line read = readLine(bytes, m_headerBytesLeft, line);
        if (read == Line::TooLong) {
            m_state = State::HeadTooLarge;
        } else if (read == Line::Whole) {
            m_headerBytesLeft -= pendingBefore + (sizeBefore - bytes.size());
            if (line.empty()) {
                m_state = State::Complete;
            }
        }
        return bytes;
    }
    }
    return {};
}

// A line of at most `limit` bytes, its line break included, taken from the front of `bytes` and
// what came before it; without its CR LF or LF.
HttpAnswerReader::Line HttpAnswerReader::readLine(std::string_view& bytes, std::size_t limit,
                                                  std::string& line) {
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    if (m_pending.size() + length > limit) {
        return Line::TooLong;
    }
    m_pending.append(bytes.substr(0, length));
    bytes.remove_prefix(length);
    if (end == std::string_view::npos) {
        return Line::Incomplete;
    }
    line = std::exchange(m_pending, {});
    line.pop_back();
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return Line::Whole;
}

} // namespace tamsik
