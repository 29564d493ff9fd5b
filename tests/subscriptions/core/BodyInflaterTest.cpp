/*
 * Feeds zlib and gzip data to BodyInflater and checks the text it hands out, its result and its
 * ended() flag. Compressed makes the input with zlib itself, so the expected text is known
 * exactly. The parameterised test runs each row twice, in one call and byte by byte, to show that
 * nothing depends on where the input is cut. The last test inflates a very large body and checks
 * that the receiver can stop it early.
 */
#include "subscriptions/core/BodyInflater.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <zlib.h>

namespace tamsik {
namespace {

using Result = BodyInflater::Result;

// `text` compressed by zlib itself: window bits 15 give zlib data, 15 + 16 gzip.
std::string Compressed(std::string_view text, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can reach, so a single deflate call with
    // Z_FINISH has room to end the stream; the resize below then cuts the buffer to the bytes
    // written.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    // zlib reads through this pointer and never writes.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The eight bytes that end a gzip stream taken off.
std::string WithoutTrailer(const std::string& gzip) {
    // These are the CRC-32 and the uncompressed length, four bytes each. The text lies wholly
    // before them, which is why the row using this expects all of kFeed and yet Result::More.
    return gzip.substr(0, gzip.size() - 8);
}

constexpr int kZlib = 15;
constexpr int kGzip = 15 + 16;
const std::string kFeed = "<rss version=\"2.0\"><channel><title>Flux</title></channel></rss>\n";

struct CodedRow {
    const char* name;
    std::string coded;
    Result result;
    std::string inflated;
    bool ended;
};

// gtest finds this overload by argument-dependent lookup and prints the row's name in place of a
// dump of its bytes.
void PrintTo(const CodedRow& row, std::ostream* out) {
    *out << row.name;
}

class ACodedBody : public ::testing::TestWithParam<CodedRow> {};

TEST_P(ACodedBody, InflatesTheSameWholeOrAByteAtATime) {
    const CodedRow& row = GetParam();
    for (const std::size_t piece : {row.coded.size(), std::size_t{1}}) {
        SCOPED_TRACE(piece == 1 ? "a byte at a time" : "whole");
        BodyInflater inflater;
        std::string inflated;
        Result result = Result::More;
        // The loop ends at the first result other than More. Byte by byte, what follows a gzip end
        // is therefore not passed in, while the whole run hands it over in the same call.
        for (std::size_t at = 0; at < row.coded.size() && result == Result::More; at += piece) {
            result =
                inflater.inflate(std::string_view(row.coded).substr(at, piece), [&](std::string_view out) {
                    inflated += out;
                    return true;
                });
        }
        EXPECT_EQ(static_cast<int>(result), static_cast<int>(row.result));
        EXPECT_EQ(inflated, row.inflated);
        EXPECT_EQ(inflater.ended(), row.ended);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ACodedBody,
    ::testing::Values(CodedRow{"gzip", Compressed(kFeed, kGzip), Result::End, kFeed, true},
                      CodedRow{"deflate, which HTTP sends as zlib data", Compressed(kFeed, kZlib),
                               Result::End, kFeed, true},
                      CodedRow{"bytes after the end are ignored", Compressed(kFeed, kGzip) + "déchets",
                               Result::End, kFeed, true},
                      CodedRow{"gzip without its check sum and length",
                               WithoutTrailer(Compressed(kFeed, kGzip)), Result::More, kFeed, false},
                      CodedRow{"a body that is not coded", kFeed, Result::Corrupt, "", false}));

TEST(AGzipBomb, GoesOutInSmallPiecesAndStopsWhenTheReceiverSaysSo) {
    const std::string bomb = Compressed(std::string(std::size_t{64} * 1024 * 1024, '\0'), kGzip);
    constexpr std::size_t kEnough = std::size_t{1024} * 1024;
    BodyInflater inflater;
    std::size_t received = 0;
    std::size_t largestPiece = 0;
    const Result result = inflater.inflate(bomb, [&](std::string_view piece) {
        received += piece.size();
        largestPiece = std::max(largestPiece, piece.size());
        return received < kEnough;
    });
    EXPECT_EQ(static_cast<int>(result), static_cast<int>(Result::Stopped));
    EXPECT_LE(largestPiece, BodyInflater::kPieceBytes);
    // The receiver refuses once the total reaches 1 MiB. Before the last piece the total was at
    // most 1,048,575, so one more piece still leaves it below kEnough + kPieceBytes.
    EXPECT_LT(received, kEnough + BodyInflater::kPieceBytes);
    EXPECT_FALSE(inflater.ended());
}

} // namespace
} // namespace tamsik
