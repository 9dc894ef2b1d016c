// The file-to-file loop the compressor and the decompressor share: reading a source file piece by
// piece, passing each piece through a zlib stream and writing what comes out to the destination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "http/NXHTTPRequestError.h"
#include "platform/foundation/Value.h"

struct NXZlibFilePass {
    // "Compression" or "Decompression": the start of every message.
    const char* action;
    std::function<bool()> streamReady;
    // The output of one piece; `last` says the source ended with it (a short read).
    std::function<std::optional<platform::Data>(const std::uint8_t* bytes, std::size_t length, bool last,
                                                NXErrorPtr* error)>
        process;
    // What the stream still has to give when the source ends without a short read; may be empty.
    std::function<std::optional<platform::Data>(NXErrorPtr* error)> finish;
    std::function<NXErrorPtr()> closeStream;
};

bool NXRunZlibFilePass(const NXZlibFilePass& pass, const std::string& sourcePath,
                       const std::string& destinationPath, NXErrorPtr* error);
