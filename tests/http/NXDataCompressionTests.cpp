/*
 * Checks gzip packing and unpacking in memory, by pieces and from file to file. Bodies from
 * pattern() are packed, unpacked and compared with the original, and zlib inflates the packed
 * files independently, so that a mistake shared by both classes would not go unseen. The failure
 * cases pin down the error code and the wording of the messages.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "HTTPTestSupport.h"
#include "http/NXDataCompressor.h"
#include "http/NXDataDecompressor.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;

TEST(NXDataCompression, RoundTripsInMemoryAndByPieces) {
    for (std::size_t size : {1u, 100u, 262144u, 700001u}) {
        const std::string text = pattern(0, size);
        const platform::Data plain(text.begin(), text.end());
        NXErrorPtr error;
        auto packed = NXDataCompressor::compressData(plain, &error);
        ASSERT_TRUE(packed) << size;
        EXPECT_EQ((*packed)[0], 0x1f);  // a gzip member
        EXPECT_EQ(NXDataDecompressor::uncompressData(*packed, &error), plain) << size;

        // Inflating the same bytes in small pieces gives the same result.
        auto inflater = NXDataDecompressor::decompressor();
        // One inflater must see the pieces in order, because it carries the stream's state from
        // call to call.
        platform::Data joined;
        for (std::size_t at = 0; at < packed->size(); at += 1000) {
            // The last piece is whatever remains: 2500 packed bytes would go in as 1000, 1000 and
            // 500.
            const std::size_t n = std::min<std::size_t>(1000, packed->size() - at);
            auto piece = inflater->uncompressBytes(packed->data() + at, n, &error);
            ASSERT_FALSE(error);
            // A piece may yield no output without being a failure, so success is judged by the
            // error and not by the result.
            if (piece) joined.insert(joined.end(), piece->begin(), piece->end());
        }
        EXPECT_EQ(joined, plain) << size;
    }
}

TEST(NXDataCompression, HandlesEmptyTrailingAndDamagedInput) {
    auto inflater = NXDataDecompressor::decompressor();
    NXErrorPtr error;
    // No input is not a failure: nothing comes back and the error stays unset.
    EXPECT_FALSE(inflater->uncompressBytes(nullptr, 0, &error));
    EXPECT_FALSE(error);

    const platform::Data plain{'h', 'e', 'l', 'l', 'o'};
    auto packed = *NXDataCompressor::compressData(plain, &error);
    auto withTail = packed;
    // Bytes after the end of the gzip member are ignored, not reported as damage.
    withTail.insert(withTail.end(), {'j', 'u', 'n', 'k'});
    EXPECT_EQ(NXDataDecompressor::uncompressData(withTail, &error), plain);

    auto damaged = packed;
    // A gzip header without optional fields takes 10 bytes, so these two lie in the compressed
    // data and the header itself stays valid.
    damaged[12] ^= 0xff;
    damaged[13] ^= 0xff;
    EXPECT_FALSE(NXDataDecompressor::uncompressData(damaged, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NXCompressionError);
    // rfind from position 0 tests the prefix only; the code that follows is left open.
    EXPECT_EQ(error->localizedDescription().rfind("Decompression of data failed with code ", 0), 0u);
}

TEST(NXDataCompression, CompressesFilesOfAnyLength) {
    const std::string folder = makeTempFolder("deflate");
    // Whole multiples of the 262144-byte piece must still end the gzip stream.
    for (std::size_t size : {0u, 1000u, 262144u, 524288u, 600000u}) {
        // The sizes cover an empty file, a part of a piece, exactly one and two pieces, and two
        // pieces with 75712 bytes left over.
        const std::string source = folder + "/source-" + std::to_string(size);
        writeFileBytes(source, pattern(0, size));
        NXErrorPtr error;
        ASSERT_TRUE(NXDataCompressor::compressDataFromFile(source, source + ".gz", &error)) << size;
        ASSERT_TRUE(NXDataDecompressor::uncompressDataFromFile(source + ".gz", source + ".out", &error))
            << size;
        EXPECT_EQ(readFileBytes(source + ".out"), pattern(0, size)) << size;
        // zlib itself agrees that the stream is complete.
        const std::string packed = readFileBytes(source + ".gz");
        // The spare byte gives inflate an output buffer even for the empty file.
        std::string out(size + 1, '\0');
        z_stream z{};
        // 31 is 15 for the largest window plus 16 for accepting a gzip wrapper only.
        inflateInit2(&z, 31);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        // With Z_FINISH a stream cut short does not give Z_STREAM_END, so this catches a missing
        // trailer.
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << size;
        inflateEnd(&z);
    }
    NXErrorPtr error;
    EXPECT_FALSE(NXDataCompressor::compressDataFromFile(folder + "/missing", folder + "/x.gz", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NXCompressionError);
    EXPECT_EQ(error->localizedDescription(),
              "Compression of " + folder + "/missing failed the file does not exist");
    // The input exists from the loop above but is not gzip data; the message must still name the
    // target that could not be created.
    EXPECT_FALSE(NXDataDecompressor::uncompressDataFromFile(folder + "/source-1000",
                                                            folder + "/no/such/dir/x", &error));
    EXPECT_EQ(error->localizedDescription(), "Decompression of " + folder +
                                                 "/source-1000 failed because we were to create a file at " +
                                                 folder + "/no/such/dir/x");
}
