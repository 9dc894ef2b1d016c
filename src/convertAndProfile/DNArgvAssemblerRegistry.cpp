/*
 * Finds argument assemblers by name in two tables, one for discs and one for files, and checks the
 * bundled profiles against them. A row can exist with a null assembler, so being listed and being
 * implemented are separate questions: DNIsArgvAssemblerName answers the first, the DNFind
 * functions the second. The checks print their findings to standard output and return whether they
 * found no problem.
 */
#include "convertAndProfile/DNArgvAssemblerRegistry.h"

#include <cstdio>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace {

const DNArgvAssemblerRow* findRow(std::span<const DNArgvAssemblerRow> rows, const std::string& name) {
    for (const DNArgvAssemblerRow& row : rows) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// Null means either that the name is not listed or that its row has no function yet; callers that
// must tell these apart use findRow.
DNArgvAssembler findIn(std::span<const DNArgvAssemblerRow> rows, const std::string& name) {
    const DNArgvAssemblerRow* row = findRow(rows, name);
    return row != nullptr ? row->assembler : nullptr;
}

// Checks every profile of one catalogue folder against one table, printing what it finds.
bool checkProfileFolder(const std::string& folderName, const char* label,
                        DNArgvAssembler (*find)(const std::string&)) {
    std::string folder = platform::FileManager::appendingPathComponent(
        platform::Bundle::main().resourcePath(), "configFiles/Profiles/" + folderName);
    int profiles = 0;
    bool result = true;
    std::set<std::string> names;
    for (const std::string& entry :
         platform::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        if (entry.starts_with("Category")) continue;
        ++profiles;
        auto dictionary =
            platform::PropertyList::readFile(platform::FileManager::appendingPathComponent(folder, entry));
        std::string name = dictionary ? (*dictionary)["ArgvAssembler"].string() : std::string();
        // An unreadable property list leaves the name empty and is reported here too. Such a
        // profile stays in the profile total but adds no function name.
        if (name.size() <= 3) {
            std::printf("Plist没有定义转换函数: %s\n", entry.c_str());
            result = false;
            continue;
        }
        // The set counts a shared name once, so three profiles naming one function add 3 profiles
        // and 1 function; a missing function is still printed for each of them.
        names.insert(name);
        if (find(name) == nullptr) {
            std::printf("Code没有实现转换函数: %s\n", name.c_str());
            result = false;
        }
    }
    std::printf("%s:  总计%d个Profile, %d个函数, 检查%s\n", label, profiles, static_cast<int>(names.size()),
                result ? "成功 ✅" : "失败 ❌");
    return result;
}

}  // namespace

DNArgvAssembler DNFindQVEncoderArgvAssembler(const std::string& name) {
    return findIn(DNQVEncoderArgvAssemblerRows(), name);
}

DNArgvAssembler DNFindDAZuruzivArgvAssembler(const std::string& name) {
    return findIn(DNDAZuruzivArgvAssemblerRows(), name);
}

DNArgvAssembler DNFindArgvAssembler(const std::string& name) {
    // A name the disc table lists is never looked up in the file table, even before its builder exists.
    if (const DNArgvAssemblerRow* row = findRow(DNQVEncoderArgvAssemblerRows(), name)) return row->assembler;
    return DNFindDAZuruzivArgvAssembler(name);
}

bool DNIsArgvAssemblerName(const std::string& name) {
    return findRow(DNQVEncoderArgvAssemblerRows(), name) != nullptr ||
           findRow(DNDAZuruzivArgvAssemblerRows(), name) != nullptr;
}

bool DNCheckQVEncoderArgvAssemblers() {
    return checkProfileFolder("DVD", "DVD", DNFindQVEncoderArgvAssembler);
}

bool DNCheckDAZuruzivArgvAssemblers() {
    return checkProfileFolder("Video", "Video", DNFindDAZuruzivArgvAssembler);
}

bool DNCheckArgvAssemblers() {
    // Both checks run before the results are combined, since joining the calls with && would skip
    // the file check, and its printout, after a failed disc check.
    bool disc = DNCheckQVEncoderArgvAssemblers();
    bool file = DNCheckDAZuruzivArgvAssemblers();
    return disc && file;
}
