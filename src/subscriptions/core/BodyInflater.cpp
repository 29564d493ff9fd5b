#include "subscriptions/core/BodyInflater.h"

#include <array>

#include <zlib.h>

namespace tamsik {

struct BodyInflater::Stream {
    z_stream zlib{};
    std::array<Bytef, kPieceBytes> piece{};
};

BodyInflater::BodyInflater()
    : m_stream(std::make_unique<Stream>()) {
    // 32 added to the window bits tells a gzip header from a zlib one by itself, and "deflate"
    // means zlib data in HTTP.
    m_ready = inflateInit2(&m_stream->zlib, 15 + 32) == Z_OK;
}

BodyInflater::~BodyInflater() {
    if (m_ready) {
        inflateEnd(&m_stream->zlib);
    }
}

BodyInflater::Result BodyInflater::inflate(std::string_view bytes, const Receiver& receiver) {
    if (m_ended) {
        return Result::End;
    }
    if (!m_ready) {
        return Result::Corrupt;
    }
    z_stream& zlib = m_stream->zlib;
    // zlib reads through this pointer and never writes.
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zlib.avail_in = static_cast<uInt>(bytes.size());
    do {
        zlib.next_out = m_stream->piece.data();
        zlib.avail_out = static_cast<uInt>(m_stream->piece.size());
        const int code = ::inflate(&zlib, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            return Result::Corrupt;
        }
        const std::size_t made = m_stream->piece.size() - zlib.avail_out;
        if (made > 0 &&
            !receiver(std::string_view(reinterpret_cast<const char*>(m_stream->piece.data()), made))) {
            return Result::Stopped;
        }
        if (code == Z_STREAM_END) {
            m_ended = true;
            return Result::End;
        }
        if (code == Z_BUF_ERROR) {
            break;
        }
    } while (zlib.avail_in > 0 || zlib.avail_out == 0);
    return Result::More;
}

} // namespace tamsik
