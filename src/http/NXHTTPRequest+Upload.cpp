// The body of a request: collected in memory or in a file, optionally gzip-compressed, measured
// for "Content-Length"; and the media type of a file by its name's extension.
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include <fmt/format.h>

#include "Utilities/Utilities.h"
#include "http/NXDataCompressor.h"
#include "http/NXHTTPRequest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"

namespace {

// Size of the buffer appendPostDataFromFile reads through. A file of 600000 bytes takes at least
// three reads: 262144, 262144 and 75712.
constexpr std::size_t kFilePiece = 262144;

// Extensions to media types: the system's table, with a few common ones should it be missing.
const std::unordered_map<std::string, std::string>& mediaTypes() {
    // Filled once, on the first call, and the language makes that first call thread-safe. Later
    // changes to the system's table are not seen until the process starts again.
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> types{
            {"txt", "text/plain"},      {"html", "text/html"},        {"htm", "text/html"},
            {"css", "text/css"},        {"js", "text/javascript"},    {"json", "application/json"},
            {"xml", "application/xml"}, {"plist", "application/xml"}, {"png", "image/png"},
            {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
            {"mp4", "video/mp4"},       {"mov", "video/quicktime"},   {"mp3", "audio/mpeg"},
            {"zip", "application/zip"}, {"pdf", "application/pdf"},   {"gz", "application/gzip"},
        };
        std::ifstream in("/etc/mime.types");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line.front() == '#') continue;
            // A line is a type followed by its extensions: "text/plain txt log" sets both "txt"
            // and "log", replacing a built-in entry of the same key. A type without extensions
            // adds nothing.
            std::istringstream fields(line);
            std::string type, extension;
            if (!(fields >> type)) continue;
            while (fields >> extension) types[DNLowercaseASCII(extension)] = type;
        }
        return types;
    }();
    return table;
}

}  // namespace

// Readies the place where the body collects and may be called before every piece: an existing
// body, path or open stream is kept.
void NXHTTPRequest::setupPostBody() {
    if (!shouldStreamPostDataFromDisk_) {
        if (!postBody()) setPostBody(platform::Data{});
        return;
    }
    if (postBodyFilePath().empty()) {
        // No path was set, so the request makes its own file; the flag tells that file from one
        // the caller named.
        setPostBodyFilePath(platform::makeUniqueTemporaryFile("upload-"));
        didCreateTemporaryPostDataFile_ = true;
    }
    if (!postBodyWriteStream_) {
        postBodyWriteStream_ =
            platform::net::OutputStream::outputStreamToFileAtPath(postBodyFilePath(), false);
        postBodyWriteStream_->open();
    }
}

void NXHTTPRequest::appendPostData(const platform::Data& data) {
    // Runs before the empty check, so appending nothing still leaves an empty body or an open
    // file.
    setupPostBody();
    if (data.empty()) return;
    if (shouldStreamPostDataFromDisk_) {
        postBodyWriteStream_->write(data.data(), data.size());
    } else {
        // The body grows in place under the field's lock. It is tested again there because another
        // thread may have cleared it since setupPostBody.
        postBody_.modify([&](std::optional<platform::Data>& body) {
            if (!body) body.emplace();
            body->insert(body->end(), data.begin(), data.end());
        });
    }
}

void NXHTTPRequest::appendPostDataFromFile(const std::string& path) {
    setupPostBody();
    auto input = platform::net::InputStream::inputStreamWithFileAtPath(path);
    input->open();
    std::vector<std::uint8_t> piece(kFilePiece);
    while (input->hasBytesAvailable()) {
        const long count = input->read(piece.data(), piece.size());
        if (count <= 0) break;
        if (shouldStreamPostDataFromDisk_) {
            // Only the first count bytes of the buffer belong to this read; the rest may be left
            // from an earlier one.
            postBodyWriteStream_->write(piece.data(), static_cast<std::size_t>(count));
        } else {
            postBody_.modify([&](std::optional<platform::Data>& body) {
                if (!body) body.emplace();
                body->insert(body->end(), piece.begin(), piece.begin() + count);
            });
        }
    }
    input->close();
}

// Settles what will be sent and measures it, once. Append everything before this: a later call
// returns at once and would not count new data. A failure returns before the flag is set.
void NXHTTPRequest::buildPostBody() {
    if (haveBuiltPostBody_) return;
    const std::string bodyFile = postBodyFilePath();
    if (!bodyFile.empty()) {
        // The stream must be closed before the file is compressed or measured, so that all of its
        // bytes are counted.
        if (postBodyWriteStream_) {
            postBodyWriteStream_->close();
            postBodyWriteStream_.reset();
        }
        std::string sent = bodyFile;
        if (shouldCompressRequestBody_) {
            if (compressedPostBodyFilePath_.empty()) {
                compressedPostBodyFilePath_ = platform::makeUniqueTemporaryFile("upload-compressed-");
                NXErrorPtr failure;
                if (!NXDataCompressor::compressDataFromFile(bodyFile, compressedPostBodyFilePath_,
                                                            &failure)) {
                    failWithError(failure);
                    return;
                }
            }
            sent = compressedPostBodyFilePath_;
        }
        // Measures the file that goes out, so with compression the length is that of the
        // compressed file, not of the collected one.
        const auto size = platform::FileManager::fileSize(sent);
        if (!size) {
            failWithCode(NXFileManagementError,
                         fmt::format("Failed to get attributes for file at path '{}'", sent));
            return;
        }
        postLength_ = *size;
    } else {
        const auto body = postBody();
        // An empty body is left alone: gzip adds a header and trailer even to no data, which would
        // turn a request without a body into one with a body.
        if (shouldCompressRequestBody_ && body && !body->empty()) {
            NXErrorPtr failure;
            compressedPostBody_ = NXDataCompressor::compressData(*body, &failure);
            if (failure || !compressedPostBody_) {
                failWithError(failure ? failure : NXDataCompressor::deflateErrorWithCode(Z_STREAM_ERROR));
                return;
            }
            postLength_ = compressedPostBody_->size();
        } else {
            postLength_ = body ? body->size() : 0;
        }
    }
    // A body changes GET, DELETE and HEAD to POST, while PUT and other methods stay. A GET with
    // the 5 bytes "hello" goes out as POST with "Content-Length: 5"; a length of 0 adds no header.
    if (postLength_ > 0) {
        if (requestMethod_ == "GET" || requestMethod_ == "DELETE" || requestMethod_ == "HEAD")
            setRequestMethod("POST");
        addRequestHeader("Content-Length", fmt::format("{}", postLength_.load()));
    }
    haveBuiltPostBody_ = true;
}

// Gives nullopt only for a missing file; an unknown extension gives "application/octet-stream".
// Keys are lowercase, so "photo.JPG" is looked up as "jpg".
std::optional<std::string> NXHTTPRequest::mimeTypeForFileAtPath(const std::string& path) {
    if (!platform::FileManager::fileExists(path)) return std::nullopt;
    const auto& types = mediaTypes();
    const auto found = types.find(DNLowercaseASCII(platform::FileManager::pathExtension(path)));
    return found == types.end() ? "application/octet-stream" : found->second;
}
