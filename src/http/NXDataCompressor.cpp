/*
 * Turns bytes into a gzip stream through one zlib deflate state, whose pending output and running
 * totals carry over from piece to piece. The whole-data and file forms each make their own
 * compressor, push the input through the shared loop and end the stream with Z_FINISH before
 * closing it. The loop sets the stream up itself when it is not ready, and closing a closed stream
 * does nothing.
 */
#include "http/NXDataCompressor.h"

#include <algorithm>

#include <fmt/format.h>

#include "http/NXZlibFilePass.h"

std::shared_ptr<NXDataCompressor> NXDataCompressor::compressor() {
    auto made = std::make_shared<NXDataCompressor>();
    // A failed setup is not reported here: the stream stays not ready, and run tries again and
    // passes the error on.
    made->setupStream();
    return made;
}

NXDataCompressor::~NXDataCompressor() {
    closeStream();
}

NXErrorPtr NXDataCompressor::setupStream() {
    if (streamReady_) return nullptr;
    zStream_ = z_stream{};  // no input yet, and null allocators: zlib's own
    // 15 window bits plus 16: a gzip wrapper.
    const int status = deflateInit2(&zStream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) return deflateErrorWithCode(status);
    streamReady_ = true;
    return nullptr;
}

NXErrorPtr NXDataCompressor::closeStream() {
    if (!streamReady_) return nullptr;
    // Cleared before deflateEnd, so that even after a failure the destructor does not end the same
    // state twice.
    streamReady_ = false;
    const int status = deflateEnd(&zStream_);
    // An unfinished stream ends with Z_DATA_ERROR, which only says its output was not wanted.
    if (status != Z_OK && status != Z_DATA_ERROR) return deflateErrorWithCode(status);
    return nullptr;
}

std::optional<platform::Data> NXDataCompressor::run(const std::uint8_t* bytes, std::size_t length, int flush,
                                                    std::size_t step, NXErrorPtr* error) {
    if (!streamReady_) {
        if (auto failure = setupStream()) {
            if (error) *error = failure;
            return std::nullopt;
        }
    }
    platform::Data output(step);
    zStream_.next_in = const_cast<Bytef*>(bytes);
    zStream_.avail_in = static_cast<uInt>(length);
    // total_out counts over the stream's whole life, so the difference from this start is what the
    // present call wrote.
    const uLong startTotal = zStream_.total_out;
    do {
        const std::size_t written = zStream_.total_out - startTotal;
        // With a step of 1024, a first round that fills the buffer leads to a size of 2048 and
        // writing goes on at byte 1024. The output pointer is set after the resize because that
        // may move the buffer.
        if (written >= output.size()) output.resize(output.size() + step);
        zStream_.next_out = output.data() + written;
        zStream_.avail_out = static_cast<uInt>(output.size() - written);
        const int status = deflate(&zStream_, flush);
        if (status == Z_STREAM_END) break;
        if (status == Z_BUF_ERROR) break;  // no progress possible: everything is out
        if (status != Z_OK) {
            if (error) *error = deflateErrorWithCode(status);
            return std::nullopt;
        }
    } while (zStream_.avail_out == 0);
    // Without Z_FINISH zlib may hold its output back, so an empty result here is a success, unlike
    // nullopt.
    output.resize(zStream_.total_out - startTotal);
    return output;
}

std::optional<platform::Data> NXDataCompressor::compressBytes(const std::uint8_t* bytes, std::size_t length,
                                                              NXErrorPtr* error, bool shouldFinish) {
    // This leaves error untouched and cannot end the stream, so ending one without input goes
    // through run directly.
    if (length == 0 || !bytes) return std::nullopt;
    // Half the input is the first guess; a tiny piece still needs room for the gzip frame.
    const std::size_t step = std::max<std::size_t>(length / 2, 1024);
    return run(bytes, length, shouldFinish ? Z_FINISH : Z_NO_FLUSH, step, error);
}

std::optional<platform::Data> NXDataCompressor::compressData(const platform::Data& data, NXErrorPtr* error) {
    auto made = compressor();
    std::optional<platform::Data> result;
    if (data.empty()) {
        // An empty body still becomes a valid (empty) gzip stream.
        result = made->run(nullptr, 0, Z_FINISH, 1024, error);
    } else {
        result = made->compressBytes(data.data(), data.size(), error, true);
    }
    // A close failure counts only after a successful compression, so it does not replace an
    // earlier error.
    if (auto failure = made->closeStream(); failure && result) {
        if (error) *error = failure;
        return std::nullopt;
    }
    return result;
}

bool NXDataCompressor::compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                            NXErrorPtr* error) {
    auto made = compressor();
    NXZlibFilePass pass;
    pass.action = "Compression";
    pass.streamReady = [&] { return made->streamReady(); };
    // The callbacks hold the local compressor by reference, so the pass must not be used after
    // this function returns.
    pass.process = [&](const std::uint8_t* bytes, std::size_t length, bool last, NXErrorPtr* failure) {
        return made->compressBytes(bytes, length, failure, last);
    };
    // Without its end the destination would be a truncated gzip file.
    pass.finish = [&](NXErrorPtr* failure) { return made->run(nullptr, 0, Z_FINISH, 1024, failure); };
    pass.closeStream = [&] { return made->closeStream(); };
    return NXRunZlibFilePass(pass, sourcePath, destinationPath, error);
}

NXErrorPtr NXDataCompressor::deflateErrorWithCode(int code) {
    return NXHTTPRequestMakeError(
        NXCompressionError, fmt::format("Compression of data failed with code {}", static_cast<short>(code)));
}
