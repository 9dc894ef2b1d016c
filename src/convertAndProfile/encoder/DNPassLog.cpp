#include "convertAndProfile/encoder/DNPassLog.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"

using platform::FileManager;

DNPassLog::DNPassLog() : path_(platform::makeUniqueTemporaryFile("QV_")) {}

DNPassLog::~DNPassLog() {
    if (path_.empty()) return;
    const std::string folder = FileManager::deletingLastPathComponent(path_);
    const std::string stem = FileManager::lastPathComponent(path_) + "-";
    for (const std::string& entry :
         FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{}))
        if (entry.starts_with(stem))
            FileManager::removeItem(FileManager::appendingPathComponent(folder, entry));
    // Last: while the reserved file is there, no other item can be given the same stem.
    FileManager::removeItem(path_);
}
