#include "Utilities/Utilities.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"

using platform::FileManager;

bool DNCreateDirectory(const std::string& path) {
    if (path.empty() || FileManager::fileExists(path)) return false;
    return FileManager::createDirectory(path, true);
}

std::string DNAppName() {
    return platform::Bundle::main().objectForInfoDictionaryKey("CFBundleName").toString();
}

std::string DNUserApplicationSupportFolder() { return platform::StandardFolders::dataHome(); }

std::string DNAppSupportFolder() {
    return FileManager::appendingPathComponent(DNUserApplicationSupportFolder(), "Quillora/Vantrel");
}
