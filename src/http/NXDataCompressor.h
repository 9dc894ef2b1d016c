// NXDataCompressor: deflates data into the gzip format, in one piece or piece by piece, or from
// one file into another. A compressor is used on one thread at a time.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "http/NXHTTPRequestError.h"
#include "platform/foundation/Value.h"

class NXDataCompressor {
public:
    // A compressor whose stream is already set up.
    static std::shared_ptr<NXDataCompressor> compressor();

    NXDataCompressor() = default;
    ~NXDataCompressor();
    NXDataCompressor(const NXDataCompressor&) = delete;
    NXDataCompressor& operator=(const NXDataCompressor&) = delete;

    NXErrorPtr setupStream();
    NXErrorPtr closeStream();
    bool streamReady() const { return streamReady_; }

    // The compressed bytes this piece gives; with shouldFinish the stream is ended and its trailer
    // included. nullopt for an empty piece or on an error (then in `error` when given).
    std::optional<platform::Data> compressBytes(const std::uint8_t* bytes, std::size_t length,
                                                NXErrorPtr* error, bool shouldFinish);

    static std::optional<platform::Data> compressData(const platform::Data& data, NXErrorPtr* error);
    static bool compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                     NXErrorPtr* error);
    static NXErrorPtr deflateErrorWithCode(int code);

private:
    // Deflates the input (possibly none) into a buffer of at least `initial` bytes, growing it
    // while deflate fills it; nullopt on a zlib error.
    std::optional<platform::Data> run(const std::uint8_t* bytes, std::size_t length, int flush,
                                      std::size_t step, NXErrorPtr* error);

    bool streamReady_ = false;
    z_stream zStream_{};
};
