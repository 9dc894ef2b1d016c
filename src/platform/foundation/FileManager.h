// platform::FileManager: file and folder operations on local paths, in the form the program's
// code expects (booleans and optional error texts, never exceptions). Safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

class FileManager {
public:
    static bool fileExists(const std::string& path);
    static bool isDirectory(const std::string& path);
    // Creates the folder and, when asked, every missing folder above it.
    static bool createDirectory(const std::string& path, bool withIntermediates = true,
                                std::string* error = nullptr);
    // Moves within or across file systems; fails when something exists at the destination.
    static bool moveItem(const std::string& from, const std::string& to, std::string* error = nullptr);
    static bool copyItem(const std::string& from, const std::string& to, std::string* error = nullptr);
    // Removes a file or a whole folder; a missing path counts as removed.
    static bool removeItem(const std::string& path, std::string* error = nullptr);
    // Names of the entries of a folder, sorted; nullopt when it cannot be read.
    static std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path);
    static std::optional<std::uint64_t> fileSize(const std::string& path);
    // Gives a file the permissions a file newly made here gets (0666 less the umask), as for one
    // made in a private temporary place and moved out to the user's files.
    static bool giveNewFilePermissions(const std::string& path, std::string* error = nullptr);

    // The one way to read a file that a user or another program may have put there: only a
    // regular file (links are followed) of at most `maxSize` bytes is read. A FIFO, a device, a
    // folder or a larger file is refused at once, never waited on or read without end. `error`
    // gets the reason of every failure; without it, refusals are logged.
    static constexpr std::uint64_t kDefaultReadLimit = std::uint64_t{256} << 20;
    static std::optional<Data> readFile(const std::string& path, std::string* error = nullptr,
                                        std::uint64_t maxSize = kDefaultReadLimit);

    // Where a chain of symbolic links at `path` ends (the path itself when it is no link), even
    // when that end does not exist yet. Relative links count from their own folder.
    static std::string destinationOfSymbolicLinks(const std::string& path);

    // Writes a temporary file beside the target, flushes it and renames it over the target, so a
    // reader sees either the old or the new contents, never half of them. A symbolic link at the
    // path is written through: its destination gets the contents and the link stays. Anything
    // but a regular file at the destination is left alone and the write fails.
    static bool writeAtomically(const std::string& path, const void* bytes, std::size_t size,
                                std::string* error = nullptr);
    static bool writeAtomically(const std::string& path, const Data& bytes, std::string* error = nullptr) {
        return writeAtomically(path, bytes.data(), bytes.size(), error);
    }

    // Path helpers on strings.
    static std::string lastPathComponent(const std::string& path);
    static std::string deletingLastPathComponent(const std::string& path);
    static std::string pathExtension(const std::string& path);
    static std::string deletingPathExtension(const std::string& path);
    static std::string appendingPathComponent(const std::string& path, const std::string& component);
};

}  // namespace platform
