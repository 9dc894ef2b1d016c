// NXDataDecompressor: inflates gzip or zlib data (the header is recognised by itself), in one
// piece, chunk by chunk as a response arrives, or from one file into another. A stream that
// stops before its end is an error for the one-piece and file forms; the chunked form tells by
// streamEnded(). An output limit (0: none) stops a small body that inflates without bound.
// A decompressor belongs to one request and is used on one thread at a time.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "http/NXHTTPRequestError.h"
#include "platform/foundation/Value.h"

class NXDataDecompressor {
public:
    // A decompressor whose stream is already set up.
    static std::shared_ptr<NXDataDecompressor> decompressor();

    NXDataDecompressor() = default;
    ~NXDataDecompressor();
    NXDataDecompressor(const NXDataDecompressor&) = delete;
    NXDataDecompressor& operator=(const NXDataDecompressor&) = delete;

    NXErrorPtr setupStream();
    NXErrorPtr closeStream();
    bool streamReady() const { return streamReady_; }
    // Whether the compressed stream has reached its own end.
    bool streamEnded() const { return streamEnded_; }
    void setOutputLimit(std::uint64_t bytes) { outputLimit_ = bytes; }

    // The inflated bytes of this piece; nullopt for an empty piece or on an error (then in
    // `error` when given). Bytes after the end of the compressed stream are ignored.
    std::optional<platform::Data> uncompressBytes(const std::uint8_t* bytes, std::size_t length,
                                                  NXErrorPtr* error);

    static std::optional<platform::Data> uncompressData(const platform::Data& data, NXErrorPtr* error,
                                                        std::uint64_t outputLimit = 0);
    static bool uncompressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                       NXErrorPtr* error, std::uint64_t outputLimit = 0);
    static NXErrorPtr inflateErrorWithCode(int code);
    static NXErrorPtr truncatedStreamError();
    static NXErrorPtr outputLimitError(std::uint64_t limit);

private:
    bool streamReady_ = false;
    bool streamEnded_ = false;
    std::uint64_t outputLimit_ = 0;
    z_stream zStream_{};
};
