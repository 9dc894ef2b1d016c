#include "http/NXDataCompressor.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "platform/foundation/FileManager.h"
#include "platform/net/Stream.h"

namespace {

constexpr std::size_t kFilePiece = 262144;

}  // namespace

std::shared_ptr<NXDataCompressor> NXDataCompressor::compressor() {
    auto made = std::make_shared<NXDataCompressor>();
    made->setupStream();
    return made;
}

NXDataCompressor::~NXDataCompressor() {
    closeStream();
}

NXErrorPtr NXDataCompressor::setupStream() {
    if (streamReady_) return nullptr;
    zStream_ = z_stream{};
    zStream_.zalloc = Z_NULL;
    zStream_.zfree = Z_NULL;
    zStream_.opaque = Z_NULL;
    zStream_.avail_in = 0;
    zStream_.next_in = Z_NULL;
    // 15 window bits plus 16: a gzip wrapper.
    const int status = deflateInit2(&zStream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) return deflateErrorWithCode(status);
    streamReady_ = true;
    return nullptr;
}

NXErrorPtr NXDataCompressor::closeStream() {
    if (!streamReady_) return nullptr;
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
    const uLong startTotal = zStream_.total_out;
    do {
        const std::size_t written = zStream_.total_out - startTotal;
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
    output.resize(zStream_.total_out - startTotal);
    return output;
}

std::optional<platform::Data> NXDataCompressor::compressBytes(const std::uint8_t* bytes, std::size_t length,
                                                              NXErrorPtr* error, bool shouldFinish) {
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
    if (auto failure = made->closeStream(); failure && result) {
        if (error) *error = failure;
        return std::nullopt;
    }
    return result;
}

bool NXDataCompressor::compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                            NXErrorPtr* error) {
    auto made = compressor();
    auto fail = [&](NXErrorPtr failure) {
        if (error) *error = std::move(failure);
        made->closeStream();
        return false;
    };
    auto empty = platform::net::OutputStream::outputStreamToFileAtPath(destinationPath, false);
    empty->open();
    const bool created = empty->streamStatus() == platform::net::StreamStatus::Open;
    empty->close();
    if (!created) {
        return fail(NXHTTPRequestMakeError(
            NXCompressionError, fmt::format("Compression of {} failed because we were to create a file at {}",
                                            sourcePath, destinationPath)));
    }
    if (!platform::FileManager::fileExists(sourcePath)) {
        return fail(NXHTTPRequestMakeError(
            NXCompressionError, fmt::format("Compression of {} failed the file does not exist", sourcePath)));
    }
    auto input = platform::net::InputStream::inputStreamWithFileAtPath(sourcePath);
    auto output = platform::net::OutputStream::outputStreamToFileAtPath(destinationPath, false);
    input->open();
    output->open();
    std::vector<std::uint8_t> piece(kFilePiece);
    bool finished = false;
    auto writeOut = [&](const std::optional<platform::Data>& bytes) {
        if (bytes && !bytes->empty()) output->write(bytes->data(), bytes->size());
        if (output->streamStatus() != platform::net::StreamStatus::Error) return NXErrorPtr();
        const auto cause = output->streamError();
        return NXHTTPRequestMakeError(
            NXCompressionError,
            fmt::format(
                "Compression of {} failed because we were unable to write to the destination data file at {}",
                sourcePath, destinationPath),
            cause ? &*cause : nullptr);
    };
    while (made->streamReady()) {
        const long count = input->read(piece.data(), piece.size());
        if (input->streamStatus() == platform::net::StreamStatus::Error) {
            const auto cause = input->streamError();
            return fail(NXHTTPRequestMakeError(
                NXCompressionError,
                fmt::format(
                    "Compression of {} failed because we were unable to read from the source data file",
                    sourcePath),
                cause ? &*cause : nullptr));
        }
        if (count <= 0) {
            // A source whose length is a whole number of pieces ends here without a short read:
            // the stream still needs its end, or the destination is a truncated gzip file.
            if (!finished) {
                NXErrorPtr deflateFailure;
                auto tail = made->run(nullptr, 0, Z_FINISH, 1024, &deflateFailure);
                if (deflateFailure) return fail(deflateFailure);
                if (auto writeFailure = writeOut(tail)) return fail(writeFailure);
            }
            break;
        }
        finished = static_cast<std::size_t>(count) < kFilePiece;
        NXErrorPtr deflateFailure;
        auto compressed =
            made->compressBytes(piece.data(), static_cast<std::size_t>(count), &deflateFailure, finished);
        if (deflateFailure) return fail(deflateFailure);
        if (auto writeFailure = writeOut(compressed)) return fail(writeFailure);
    }
    input->close();
    output->close();
    if (auto failure = made->closeStream()) {
        if (error) *error = failure;
        return false;
    }
    return true;
}

NXErrorPtr NXDataCompressor::deflateErrorWithCode(int code) {
    return NXHTTPRequestMakeError(
        NXCompressionError, fmt::format("Compression of data failed with code {}", static_cast<short>(code)));
}
