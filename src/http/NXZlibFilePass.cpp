/*
 * Runs a source file through a zlib stream, supplied as callbacks, into a destination file. The
 * destination is tried first, then the source; after that each piece read is processed and its
 * output written before the next read. The stream must already be open on entry and is closed on
 * every return, whether the pass succeeds or fails.
 */
#include "http/NXZlibFilePass.h"

#include <vector>

#include <fmt/format.h>

#include "platform/foundation/FileManager.h"
#include "platform/net/Stream.h"

namespace {

constexpr std::size_t kFilePiece = 262144;

}  // namespace

bool NXRunZlibFilePass(const NXZlibFilePass& pass, const std::string& sourcePath,
                       const std::string& destinationPath, NXErrorPtr* error) {
    // Reports the failure that stopped the pass; whatever closing the stream returns here is
    // dropped so that it cannot replace the cause.
    auto fail = [&](NXErrorPtr failure) {
        if (error) *error = std::move(failure);
        pass.closeStream();
        return false;
    };
    auto empty = platform::net::OutputStream::outputStreamToFileAtPath(destinationPath, false);
    empty->open();
    const bool created = empty->streamStatus() == platform::net::StreamStatus::Open;
    empty->close();
    if (!created) {
        return fail(NXHTTPRequestMakeError(
            NXCompressionError, fmt::format("{} of {} failed because we were to create a file at {}",
                                            pass.action, sourcePath, destinationPath)));
    }
    if (!platform::FileManager::fileExists(sourcePath)) {
        return fail(NXHTTPRequestMakeError(
            NXCompressionError,
            fmt::format("{} of {} failed the file does not exist", pass.action, sourcePath)));
    }
    auto input = platform::net::InputStream::inputStreamWithFileAtPath(sourcePath);
    auto output = platform::net::OutputStream::outputStreamToFileAtPath(destinationPath, false);
    input->open();
    output->open();
    // Returns null when all is well. The status is checked even when there is nothing to write, so
    // an output that failed to open is noticed at the first piece.
    auto writeOut = [&](const std::optional<platform::Data>& bytes) {
        if (bytes && !bytes->empty()) output->write(bytes->data(), bytes->size());
        if (output->streamStatus() != platform::net::StreamStatus::Error) return NXErrorPtr();
        const auto cause = output->streamError();
        return NXHTTPRequestMakeError(
            NXCompressionError,
            fmt::format("{} of {} failed because we were unable to write to the destination data file at {}",
                        pass.action, sourcePath, destinationPath),
            cause ? &*cause : nullptr);
    };
    std::vector<std::uint8_t> piece(kFilePiece);
    bool last = false;
    while (pass.streamReady()) {
        const long count = input->read(piece.data(), piece.size());
        // Checked before the count, so that a failed read is not taken for the end of the source.
        if (input->streamStatus() == platform::net::StreamStatus::Error) {
            const auto cause = input->streamError();
            return fail(NXHTTPRequestMakeError(
                NXCompressionError,
                fmt::format("{} of {} failed because we were unable to read from the source data file",
                            pass.action, sourcePath),
                cause ? &*cause : nullptr));
        }
        if (count <= 0) {
            // A source whose length is a whole number of pieces ends here without a short read.
            if (!last && pass.finish) {
                NXErrorPtr streamFailure;
                auto tail = pass.finish(&streamFailure);
                if (streamFailure) return fail(streamFailure);
                if (auto writeFailure = writeOut(tail)) return fail(writeFailure);
            }
            break;
        }
        // A source of 300000 bytes gives 262144 and then 37856, the second marked last, so finish
        // is skipped. One of 524288 gives two full pieces, neither marked last, and finish is
        // called at the next read; an empty source also goes straight to finish.
        last = static_cast<std::size_t>(count) < kFilePiece;
        NXErrorPtr streamFailure;
        auto produced = pass.process(piece.data(), static_cast<std::size_t>(count), last, &streamFailure);
        if (streamFailure) return fail(streamFailure);
        if (auto writeFailure = writeOut(produced)) return fail(writeFailure);
    }
    input->close();
    output->close();
    // Handled without fail, which would close the stream a second time.
    if (auto failure = pass.closeStream()) {
        if (error) *error = failure;
        return false;
    }
    return true;
}
