#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace tamsik {

// Undoes the gzip or deflate content coding of a body as it arrives. What the bytes inflate to
// goes out in pieces of at most kPieceBytes, each handed on before the next is made: a small body
// that inflates to gigabytes never sits in memory, and the receiver stops it at its own limit.
class BodyInflater {
public:
    static constexpr std::size_t kPieceBytes = 16 * 1024;

    enum class Result {
        // All the bytes so far are inflated; the coded data goes on.
        More,
        // The coded data ended; anything after it is ignored.
        End,
        // The receiver asked to stop.
        Stopped,
        // Not gzip or deflate data, or damaged.
        Corrupt,
    };
    // Whether to go on; false stops the inflating.
    using Receiver = std::function<bool(std::string_view piece)>;

    BodyInflater();
    ~BodyInflater();
    BodyInflater(const BodyInflater&) = delete;
    BodyInflater& operator=(const BodyInflater&) = delete;

    // Inflates the next bytes of the body, handing each piece to `receiver`.
    Result inflate(std::string_view bytes, const Receiver& receiver);
    // Whether the coded data ended: a body that stops before is cut short.
    bool ended() const { return m_ended; }

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    bool m_ready = false;
    bool m_ended = false;
};

} // namespace tamsik
