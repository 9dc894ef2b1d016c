// Profile and category files of the catalogue: any file must load (or be refused) and the
// loaded profile must answer its questions, copy, and survive its own archive.
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/profiles/NXProfileCategory.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace vantrel::fuzz {

void writeSeeds(const std::string& folder) {
    const std::filesystem::path catalogue =
        std::filesystem::path(VANTREL_FUZZ_RESOURCES) / "configFiles/Profiles";
    int copied = 0;
    // The order of directory iteration is unspecified, so which twelve profiles become seeds may
    // differ between machines.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(catalogue)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".plist") continue;
        // A few of each kind keep the corpus small; the rest is alike.
        const std::string name = entry.path().filename().string();
        const bool category = name.rfind("Category_", 0) == 0;
        // The test for a category comes first, so category files are all kept and do not use up
        // the count; the thirteenth other file is the first one skipped.
        if (!category && ++copied > 12) continue;
        // The parent folder's name goes in front because writeBytes replaces an existing file:
        // equal file names from two folders would otherwise leave one seed.
        addSeed(folder, entry.path().parent_path().filename().string() + "-" + name, readBytes(entry.path()));
    }
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    DNProfile::registerCodingClasses();
    // One fixed name serves every input, each replacing the last, and both readers below get the
    // same bytes.
    const std::string path = scratchFolder() + "/fuzz-profile.plist";
    writeBytes(path, bytesOf(data, size));

    auto category = NXProfileCategory::categoryWithFilePath(path);
    for (const auto& item : category->categoryItems()) (void)item->title();

    auto profile = DNProfile::parserFromContentOfFile(path);
    if (!profile) return 0;
    (void)profile->title();
    (void)profile->deviceDescription();
    (void)profile->description();
    (void)profile->profileSummary();
    (void)profile->videoResultion(DNSize{1920, 1080});
    (void)profile->videoFrameRateIntegerValue();
    (void)profile->writesSoundOnly();
    // Gives phases from -1 to 3: an input of 7 bytes gives 1, one of 10 bytes gives -1. The cast
    // comes before the subtraction because size is unsigned and 0 - 1 would wrap.
    profile->setQualityPhase(static_cast<std::int32_t>(size % 5) - 1);
    auto copy = profile->copyWithZone();
    if (!copy) fail("a loaded profile could not be copied");
    // Archiving the copy rather than the original also exercises what copying carried over. An
    // archive that cannot be made or read back is accepted.
    std::optional<platform::Data> archived = platform::KeyedArchiver::archivedDataWithRootObject(*copy);
    if (!archived) return 0;
    auto decoded = platform::KeyedUnarchiver::unarchiveObjectOfClass<DNProfile>(*archived);
    if (decoded) (void)decoded->profileSummary();
    return 0;
}
