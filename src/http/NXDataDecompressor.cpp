/*
 * Inflates zlib or gzip data through one zlib state that carries over between pieces, so the
 * stream may be cut at any byte. Each piece is looped over until its input is used up and no full
 * buffer hints at more output, while the running total is held against the optional limit. A flag
 * records that the stream reached its own end; the whole-data and file forms consult it, since
 * input that merely stops gives no zlib error.
 */
#include "http/NXDataDecompressor.h"

#include <algorithm>

#include <fmt/format.h>

#include "http/NXZlibFilePass.h"

std::shared_ptr<NXDataDecompressor> NXDataDecompressor::decompressor() {
    auto made = std::make_shared<NXDataDecompressor>();
    made->setupStream();
    return made;
}

NXDataDecompressor::~NXDataDecompressor() {
    closeStream();
}

NXErrorPtr NXDataDecompressor::setupStream() {
    if (streamReady_) return nullptr;
    zStream_ = z_stream{};  // no input yet, and null allocators: zlib's own
    // 15 window bits plus 32: a zlib or a gzip header, whichever the data has.
    const int status = inflateInit2(&zStream_, 47);
    if (status != Z_OK) return inflateErrorWithCode(status);
    streamReady_ = true;
    // A setup after a close begins a new stream, so the old end mark goes; the output limit stays.
    streamEnded_ = false;
    return nullptr;
}

NXErrorPtr NXDataDecompressor::closeStream() {
    if (!streamReady_) return nullptr;
    streamReady_ = false;
    const int status = inflateEnd(&zStream_);
    if (status != Z_OK) return inflateErrorWithCode(status);
    return nullptr;
}

std::optional<platform::Data> NXDataDecompressor::uncompressBytes(const std::uint8_t* bytes,
                                                                  std::size_t length, NXErrorPtr* error) {
    // After the stream's end a piece gives nullopt with error untouched. This test comes before
    // the setup, so a decompressor that has ended and been closed needs an explicit setupStream
    // before it takes data again.
    if (length == 0 || !bytes || streamEnded_) return std::nullopt;
    if (!streamReady_) {
        if (auto failure = setupStream()) {
            if (error) *error = failure;
            return std::nullopt;
        }
    }
    // Half the input again is a fair first guess; a tiny piece still gets room to grow.
    const std::size_t step = std::max<std::size_t>(length / 2, 1024);
    // A piece of 100 bytes starts with 1124 bytes of room and one of 10000 with 15000; each growth
    // adds one step.
    platform::Data output(length + step);
    zStream_.next_in = const_cast<Bytef*>(bytes);
    zStream_.avail_in = static_cast<uInt>(length);
    const uLong startTotal = zStream_.total_out;
    int status = Z_OK;
    // Go on while input remains, or while the output was filled completely (more may be waiting).
    while (zStream_.avail_in != 0 || zStream_.avail_out == 0) {
        const std::size_t written = zStream_.total_out - startTotal;
        // The limit covers all pieces of the stream together, and testing before each growth
        // bounds the memory used. With a limit of 2000 and a 100 byte piece, 1124 bytes pass, the
        // buffer grows to 2148, and once that is full the next round stops here.
        if (outputLimit_ > 0 && zStream_.total_out > outputLimit_) {
            if (error) *error = outputLimitError(outputLimit_);
            return std::nullopt;
        }
        if (written >= output.size()) output.resize(output.size() + step);
        zStream_.next_out = output.data() + written;
        zStream_.avail_out = static_cast<uInt>(output.size() - written);
        status = inflate(&zStream_, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            streamEnded_ = true;
            // Leaving at once matters: bytes after the end keep avail_in above zero, which would
            // send the loop back into inflate.
            break;
        }
        // This follows a round that used the last input and filled the output exactly; the stream
        // can still go on with the next piece.
        if (status == Z_BUF_ERROR && zStream_.avail_in == 0) break;  // nothing more to give now
        if (status != Z_OK) {
            if (error) *error = inflateErrorWithCode(status);
            return std::nullopt;
        }
    }
    // The last round leaves the loop without meeting the test at its top, so its output is counted
    // here. Exactly the limit still passes.
    if (outputLimit_ > 0 && zStream_.total_out > outputLimit_) {
        if (error) *error = outputLimitError(outputLimit_);
        return std::nullopt;
    }
    output.resize(zStream_.total_out - startTotal);
    return output;
}

std::optional<platform::Data> NXDataDecompressor::uncompressData(const platform::Data& data,
                                                                 NXErrorPtr* error,
                                                                 std::uint64_t outputLimit) {
    auto made = decompressor();
    made->setOutputLimit(outputLimit);
    auto result = made->uncompressBytes(data.data(), data.size(), error);
    // A stream cut short still inflates without error as far as it goes, so only the end flag
    // tells it from a whole one. The destructor closes the stream on this return.
    if (result && !made->streamEnded()) {
        if (error) *error = truncatedStreamError();
        return std::nullopt;
    }
    if (auto failure = made->closeStream(); failure && result) {
        if (error) *error = failure;
        return std::nullopt;
    }
    return result;
}

bool NXDataDecompressor::uncompressDataFromFile(const std::string& sourcePath,
                                                const std::string& destinationPath, NXErrorPtr* error,
                                                std::uint64_t outputLimit) {
    auto made = decompressor();
    made->setOutputLimit(outputLimit);
    NXZlibFilePass pass;
    pass.action = "Decompression";
    pass.streamReady = [&] { return made->streamReady(); };
    // The last-piece flag is not needed, because the compressed stream marks its own end.
    pass.process = [&](const std::uint8_t* bytes, std::size_t length, bool, NXErrorPtr* failure) {
        return made->uncompressBytes(bytes, length, failure);
    };
    // No finish step is set for this pass, so a source that ends early is reported on closing. A
    // failed close gives its own error first, and null comes back only when the stream ended and
    // closed well.
    pass.closeStream = [&] {
        const bool ended = made->streamEnded();
        auto failure = made->closeStream();
        return ended || failure ? failure : truncatedStreamError();
    };
    return NXRunZlibFilePass(pass, sourcePath, destinationPath, error);
}

NXErrorPtr NXDataDecompressor::inflateErrorWithCode(int code) {
    return NXHTTPRequestMakeError(NXCompressionError, fmt::format("Decompression of data failed with code {}",
                                                                  static_cast<short>(code)));
}

NXErrorPtr NXDataDecompressor::truncatedStreamError() {
    return NXHTTPRequestMakeError(NXCompressionError,
                                  "Decompression of data failed: the compressed data ends early");
}

NXErrorPtr NXDataDecompressor::outputLimitError(std::uint64_t limit) {
    // This error type differs from the one for damaged or truncated data, so a caller can tell the
    // two apart.
    return NXHTTPRequestMakeError(
        NXResponseTooLargeErrorType,
        fmt::format("Decompression of data stopped: it inflates to more than {} bytes, the most allowed",
                    limit));
}
