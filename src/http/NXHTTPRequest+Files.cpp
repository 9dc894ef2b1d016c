// A file download's files: the temporary file the body is written to (resumed or started over),
// the inflated copy, and placing the finished, checked file over the destination in one rename.
#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <unistd.h>

#include "http/NXDataDecompressor.h"
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"
#include "platform/net/NetError.h"

// Decides how the body of a resumed request joins the partial file. On success with *append left
// false, openDownloadFiles reopens the file from its start; with *append true it writes on from
// the end, so the end must by then be exactly the offset the server named. On an error nothing has
// been opened yet.
NXErrorPtr NXHTTPRequest::placeResumedBody(const std::string& temporary, bool* append) {
    if (responseStatusCode_ != 206) {
        // The whole body comes again: start the file over.
        incrementDownloadSizeBy(-static_cast<std::int64_t>(partialDownloadSize_.load()));
        // Progress had already counted the partial bytes, so they are taken back out before the
        // count is zeroed; otherwise a full body would be counted on top of them.
        partialDownloadSize_ = 0;
        return nullptr;
    }
    // A part that cannot be placed would leave a file that is not the one asked for.
    const auto range =
        parseContentRange(NXResponseHeaderValue(responseHeaders_.get(), "Content-Range").value_or(""));
    if (!range || !range->first)
        return NXHTTPRequestMakeError(NXConnectionFailureErrorType,
                                      "The server resumed the download without saying where");
    const std::uint64_t have = platform::FileManager::fileSize(temporary).value_or(0);
    // Appending past the end would shift the bytes: with 1000 on disk and a part starting at 1200,
    // byte 1200 would land at position 1000. A start equal to the size passes and needs no
    // truncation.
    if (*range->first > have)
        return NXHTTPRequestMakeError(
            NXConnectionFailureErrorType,
            fmt::format("The server resumed the download at byte {} of a file of {} bytes", *range->first,
                        have));
    // An earlier start repeats bytes the file has: they replace its tail.
    if (*range->first < have && ::truncate(temporary.c_str(), static_cast<off_t>(*range->first)) != 0)
        return NXHTTPRequestMakeError(NXFileManagementError,
                                      fmt::format("Failed to shorten file at path '{}'", temporary));
    // Keeps progress in step with where the part really starts. With 1000 bytes recorded and a
    // part from 800, the total moves by -200 and partialDownloadSize_ becomes 800. The signed
    // casts let the difference go negative. discardAnswerFromDownloadFiles later cuts the file
    // back to this same value.
    if (*range->first != partialDownloadSize_) {
        incrementDownloadSizeBy(static_cast<std::int64_t>(*range->first) -
                                static_cast<std::int64_t>(partialDownloadSize_.load()));
        partialDownloadSize_ = *range->first;
    }
    *append = true;
    return nullptr;
}

// Opens the temporary file and, when the body is inflated as it arrives, a second file for the
// inflated bytes. It runs before the first write, and also from finishDownloadFiles when an answer
// brought no body, so that such an answer still starts over or keeps an earlier partial file.
NXErrorPtr NXHTTPRequest::openDownloadFiles() {
    bool append = false;
    std::string temporary = temporaryFileDownloadPath();
    if (temporary.empty()) {
        temporary = makeDownloadWorkFile("download");
        if (temporary.empty())
            return NXHTTPRequestMakeError(NXFileManagementError,
                                          "Failed to create a temporary file for the download");
        // The path is stored at once, so the finishing, discarding and removing methods can find
        // the file even if opening the stream fails below.
        setTemporaryFileDownloadPath(temporary);
    } else if (allowResumeForFileDownloads_ && request_ && request_->headerFieldValue("Range")) {
        if (auto failure = placeResumedBody(temporary, &append)) return failure;
    }
    fileDownloadOutputStream_ = platform::net::OutputStream::outputStreamToFileAtPath(temporary, append);
    fileDownloadOutputStream_->open();
    // From here on the content counts as this request's own. finishDownloadFiles and
    // discardAnswerFromDownloadFiles check this flag before they delete or shorten, so a file left
    // by an earlier request and never opened here is not touched by them.
    wroteDownloadFile_ = true;
    if (fileDownloadOutputStream_->streamStatus() == platform::net::StreamStatus::Error) {
        // The cause is taken before the reset, because the stream that holds it is let go on the
        // next line. With the pointer cleared, later code sees no open download.
        const auto cause = fileDownloadOutputStream_->streamError();
        fileDownloadOutputStream_.reset();
        return NXHTTPRequestMakeError(NXFileManagementError,
                                      fmt::format("Failed to write to file at path '{}'", temporary),
                                      cause ? &*cause : nullptr);
    }
    // When inflating waits for the end, no second file is opened here; finishDownloadFiles then
    // inflates the whole temporary file in one pass.
    if (isResponseCompressed() && !shouldWaitToInflateCompressedResponses_) {
        std::string inflatedPath = temporaryUncompressedDataDownloadPath();
        if (inflatedPath.empty()) {
            inflatedPath = makeDownloadWorkFile("inflated");
            setTemporaryUncompressedDataDownloadPath(inflatedPath);
        }
        inflatedFileDownloadOutputStream_ =
            platform::net::OutputStream::outputStreamToFileAtPath(inflatedPath, append);
        inflatedFileDownloadOutputStream_->open();
    }
    return nullptr;
}

// Writes the raw bytes and, if given, their inflated form. False means the load has already been
// cancelled and the request failed with the cause, so the caller has only to stop.
bool NXHTTPRequest::writeDownloadChunk(const std::uint8_t* bytes, std::size_t length,
                                       const std::optional<platform::Data>& inflated) {
    auto failed = [this](const std::shared_ptr<platform::net::OutputStream>& stream,
                         const std::string& path) {
        // A full disk must not end in a download reported as complete.
        const auto cause = stream->streamError();
        cancelLoad();
        failWithCode(NXFileManagementError, fmt::format("Failed to write to file at path '{}'", path),
                     cause ? &*cause : nullptr);
        return false;
    };
    if (fileDownloadOutputStream_->write(bytes, length) < 0)
        return failed(fileDownloadOutputStream_, temporaryFileDownloadPath());
    // A chunk can inflate to nothing, for instance when it holds just part of the compressed
    // header, so empty output is skipped and is no error.
    if (inflated && inflatedFileDownloadOutputStream_ && !inflated->empty() &&
        inflatedFileDownloadOutputStream_->write(inflated->data(), inflated->size()) < 0)
        return failed(inflatedFileDownloadOutputStream_, temporaryUncompressedDataDownloadPath());
    return true;
}

// Closes the streams, then settles what becomes of the files: kept for a resume, removed, or
// placed at the destination. fileError must point to a valid pointer; if it holds an error once
// the streams are closed, the files are left as they are.
void NXHTTPRequest::finishDownloadFiles(NXErrorPtr* fileError) {
    // A redirect or a challenge is followed by another answer that decides about the files.
    const bool decides = !needsRedirect_ && authenticationNeeded_ == 0;
    const int status = responseStatusCode_;
    const auto receiver = delegate();
    const bool delegateTakesBody = receiver && receiver->respondsToSelector(didReceiveDataSelector());
    // An answer without a body still decides what a partial file from before is worth.
    if (decides && status < 400 && !fileDownloadOutputStream_ && !delegateTakesBody)
        *fileError = openDownloadFiles();
    // Closing comes before the size checks, inflating and renaming below, which all work on the
    // files by path and need everything written out.
    if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
    if (inflatedFileDownloadOutputStream_) inflatedFileDownloadOutputStream_->close();
    fileDownloadOutputStream_.reset();
    inflatedFileDownloadOutputStream_.reset();
    if (!decides || *fileError) return;

    const std::string temporary = temporaryFileDownloadPath();
    if (status >= 400) {
        // A range past the end of a complete partial file: the file is already whole.
        const auto range =
            parseContentRange(NXResponseHeaderValue(responseHeaders_.get(), "Content-Range").value_or(""));
        const bool alreadyComplete = status == 416 && allowResumeForFileDownloads_ && !temporary.empty() &&
                                     range && range->total &&
                                     platform::FileManager::fileSize(temporary).value_or(0) == *range->total;
        if (!alreadyComplete) {
            *fileError = NXHTTPRequestMakeError(
                NXConnectionFailureErrorType,
                fmt::format("The server answered with status {} ({})", status, responseStatusMessage()));
            // With resuming allowed the partial file outlives an error status, so a later request
            // can continue it. Otherwise it is removed, but only if this request wrote to it.
            if (!allowResumeForFileDownloads_ && wroteDownloadFile_) removeTemporaryDownloadFile();
            removeTemporaryUncompressedDownloadFile();
            return;
        }
    }
    // A delegate that took the body leaves no file to make.
    if (delegateTakesBody && (temporary.empty() || !platform::FileManager::fileExists(temporary))) return;

    // A status of 400 or above gets here only for the complete file of a 416, and that answer's
    // own encoding describes its error body, not the file. An empty file holds no compressed
    // stream, so it is placed as it is.
    const bool compressed =
        isResponseCompressed() && status < 400 && platform::FileManager::fileSize(temporary).value_or(0) > 0;
    if (compressed && shouldWaitToInflateCompressedResponses_) {
        const std::string inflatedPath = makeDownloadWorkFile("inflated");
        NXErrorPtr inflateError;
        if (!NXDataDecompressor::uncompressDataFromFile(temporary, inflatedPath, &inflateError,
                                                        maximumInflatedResponseBytes_)) {
            *fileError = inflateError;
        } else {
            *fileError = placeFinishedFile(inflatedPath);
        }
        // After a successful placement the inflated file has been moved away and this finds
        // nothing; after a failure it clears what is left. The null error pointer means a failed
        // clean-up does not replace the result in fileError.
        removeFileAtPath_error(inflatedPath, nullptr);
        removeTemporaryDownloadFile();
    } else if (compressed && !temporaryUncompressedDataDownloadPath().empty()) {
        *fileError = placeFinishedFile(temporaryUncompressedDataDownloadPath());
        // Both work files go whether or not placing worked, so after a failure here the compressed
        // download starts again from nothing.
        removeTemporaryUncompressedDownloadFile();
        removeTemporaryDownloadFile();
    } else {
        removeTemporaryUncompressedDownloadFile();
        *fileError = placeFinishedFile(temporary);
        // A file that could not be placed stays, to be resumed or placed again.
        if (!*fileError) setTemporaryFileDownloadPath("");
    }
}

// Creates an empty, uniquely named file and returns its path, or an empty string if neither folder
// takes one. For "/a/movie.mp4" and "download" the name starts with ".movie.mp4.download-" in
// "/a". Being in the destination's folder normally keeps it on the same file system, which the
// final rename needs.
std::string NXHTTPRequest::makeDownloadWorkFile(const std::string& purpose) const {
    const std::string destination = downloadDestinationPath();
    std::string folder = platform::FileManager::deletingLastPathComponent(destination);
    if (folder.empty()) folder = ".";
    const std::string name =
        fmt::format(".{}.{}-", platform::FileManager::lastPathComponent(destination), purpose);
    std::string made = destination.empty() ? "" : platform::makeUniqueTemporaryFile(name, "", folder);
    // A folder that takes no new file still gets its answer checked; placing it then fails.
    if (made.empty()) made = platform::makeUniqueTemporaryFile(purpose + "-");
    return made;
}

// Moves the finished file over the destination. The rename replaces an existing file in one step,
// so a reader sees either the old file or the whole new one, and a failure leaves the old one in
// place.
NXErrorPtr NXHTTPRequest::placeFinishedFile(const std::string& finished) {
    const std::string destination = downloadDestinationPath();
    auto failure = [&](const std::string& description, const std::string& reason) {
        const platform::Error cause = platform::net::makeError(platform::net::POSIXErrorDomain, 0, reason);
        return NXHTTPRequestMakeError(NXFileManagementError, description, &cause);
    };
    // A folder in the way is never replaced, nor anything in it deleted.
    if (platform::FileManager::isDirectory(destination))
        return failure(fmt::format("Failed to delete file at path '{}'", destination), "it is a folder");
    // Built before the rename, so that no formatting runs between the failing call and the reading
    // of errno.
    const std::string moveText = fmt::format("Failed to move file from '{}' to '{}'", finished, destination);
    if (::rename(finished.c_str(), destination.c_str()) == 0) return nullptr;
    if (errno != EXDEV) return failure(moveText, std::strerror(errno));
    // On another file system: a copy beside the destination first, so the last step is a rename.
    const std::string beside = makeDownloadWorkFile("placing");
    std::string reason;
    // The chain stops at the first step that fails. The placeholder made above is removed so that
    // the copy can take its name.
    const bool placed = platform::FileManager::removeItem(beside, &reason) &&
                        platform::FileManager::copyItem(finished, beside, &reason) &&
                        ::rename(beside.c_str(), destination.c_str()) == 0;
    if (!placed) {
        // An empty reason is what a failed rename leaves, as only the two earlier steps fill it.
        // errno has to be read before removeItem below, which may change it.
        if (reason.empty()) reason = std::strerror(errno);
        platform::FileManager::removeItem(beside);
        return failure(moveText, reason);
    }
    // The destination is already in place, so a leftover that cannot be deleted does not turn the
    // result into a failure.
    platform::FileManager::removeItem(finished);
    return nullptr;
}

// Undoes what the current answer wrote, so that another attempt finds the files as they were
// before it. The inflated file is dropped in every case.
void NXHTTPRequest::discardAnswerFromDownloadFiles() {
    if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
    if (inflatedFileDownloadOutputStream_) inflatedFileDownloadOutputStream_->close();
    fileDownloadOutputStream_.reset();
    inflatedFileDownloadOutputStream_.reset();
    removeTemporaryUncompressedDownloadFile();
    const std::string temporary = temporaryFileDownloadPath();
    if (!wroteDownloadFile_ || temporary.empty()) return;
    // A part was appended to what an earlier answer left: only the part goes.
    const bool appended =
        responseStatusCode_ == 206 && allowResumeForFileDownloads_ && partialDownloadSize_ > 0;
    // If 300 bytes were appended to a partial file of 1000, the file is cut back to 1000 and can
    // still be resumed. If nothing was appended, or the cut fails, its content cannot be relied on
    // and the whole file goes.
    if (!appended || ::truncate(temporary.c_str(), static_cast<off_t>(partialDownloadSize_.load())) != 0)
        removeTemporaryDownloadFile();
}

void NXHTTPRequest::refuseResponse(const NXErrorPtr& error) {
    // Part of the refused body may still be on its way; on a reused connection it would be read as
    // the start of the next answer. The flag is set before cancelLoad so that it already holds
    // during the teardown.
    connectionCanBeReused_ = false;
    cancelLoad();
    failWithError(error);
}

// ---- Temporary files ----

bool NXHTTPRequest::removeFileAtPath_error(const std::string& path, NXErrorPtr* error) {
    // Nothing to delete counts as success, so callers need not check first and may call twice.
    // error may be null when the reason is of no interest.
    if (path.empty() || !platform::FileManager::fileExists(path)) return true;
    std::string reason;
    // Only files are removed here: a folder in the way is never deleted with all it holds.
    if (platform::FileManager::isDirectory(path)) {
        reason = "it is a folder";
    } else if (platform::FileManager::removeItem(path, &reason)) {
        return true;
    }
    if (error) {
        platform::Error cause = platform::net::makeError(platform::net::POSIXErrorDomain, 0, reason);
        *error = NXHTTPRequestMakeError(NXFileManagementError,
                                        fmt::format("Failed to delete file at path '{}'", path), &cause);
    }
    return false;
}

namespace {

// Shared steps of the four removers below: read the path, delete the file, report a failure, clear
// the path. The path is cleared even when deleting failed, so a later call does not try and report
// the same file again.
template <class Getter, class Setter>
bool removeNamedFile(NXHTTPRequest& request, Getter get, Setter set,
                     const std::function<void(const NXErrorPtr&)>& fail) {
    const std::string path = get();
    if (path.empty()) return true;
    NXErrorPtr failure;
    const bool removed = NXHTTPRequest::removeFileAtPath_error(path, &failure);
    if (!removed) fail(failure);
    set();
    (void)request;
    return removed;
}

}  // namespace

// A failed deletion fails the whole request through failWithError. The same holds for the three
// removers that follow.
bool NXHTTPRequest::removeTemporaryDownloadFile() {
    return removeNamedFile(
        *this, [this] { return temporaryFileDownloadPath(); }, [this] { setTemporaryFileDownloadPath(""); },
        [this](const NXErrorPtr& e) { failWithError(e); });
}

bool NXHTTPRequest::removeTemporaryUncompressedDownloadFile() {
    return removeNamedFile(
        *this, [this] { return temporaryUncompressedDataDownloadPath(); },
        [this] { setTemporaryUncompressedDataDownloadPath(""); },
        [this](const NXErrorPtr& e) { failWithError(e); });
}

// Deletes whatever file postBodyFilePath names without asking who made it, so call it only when
// that file is the request's own.
bool NXHTTPRequest::removeTemporaryUploadFile() {
    return removeNamedFile(
        *this, [this] { return postBodyFilePath(); }, [this] { setPostBodyFilePath(""); },
        [this](const NXErrorPtr& e) { failWithError(e); });
}

bool NXHTTPRequest::removeTemporaryCompressedUploadFile() {
    return removeNamedFile(
        *this, [this] { return compressedPostBodyFilePath_; },
        [this] { compressedPostBodyFilePath_.clear(); }, [this](const NXErrorPtr& e) { failWithError(e); });
}
