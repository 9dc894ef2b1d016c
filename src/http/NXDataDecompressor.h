// NXDataDecompressor: inflates gzip or zlib data (the header is recognised by itself), in one
// piece, chunk by chunk as a response arrives, or from one file into another.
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

    // The inflated bytes of this piece; nullopt for an empty piece or on an error (then in
    // `error` when given). Bytes after the end of the compressed stream are ignored.
    std::optional<platform::Data> uncompressBytes(const std::uint8_t* bytes, std::size_t length,
                                                  NXErrorPtr* error);

    static std::optional<platform::Data> uncompressData(const platform::Data& data, NXErrorPtr* error);
    static bool uncompressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                       NXErrorPtr* error);
    static NXErrorPtr inflateErrorWithCode(int code);

private:
    bool streamReady_ = false;
    z_stream zStream_{};
};
