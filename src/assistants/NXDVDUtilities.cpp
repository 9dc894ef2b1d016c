/*
 * Turns a DVD path into title objects through a reader library loaded at run time, and also lists
 * mounted video discs and looks up known main titles. A read settles which path the reader gets,
 * calls the library's C entry points, and builds model objects from the returned records before
 * those are freed. Stream codes it does not know become fallback text or sizes instead of failing
 * the read. Callers must tell an absent result from an empty structure, since the two stand for
 * different failures.
 */
#include "assistants/NXDVDUtilities.h"

#include <algorithm>
#include <cstring>

#include "Utilities/DNLanguageNames.h"
#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "iforead.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace {

// Upper bounds on the streams taken from one title record: audio indexes run from 0 to 8 and
// subpicture indexes from 0 to 31. Streams past the bound are dropped without a message.
constexpr std::size_t maximumAudioStreams = 9;
constexpr std::size_t maximumSubpictureStreams = 32;

// The reader's messages (among them the DVD library's banner) go to the program's log.
void readerLog(const char* message) {
    if (message) DNLogRaw("%s\n", message);
}

std::string languageName(const char* code, std::size_t capacity) {
    std::string text(code, strnlen(code, capacity));
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(blanks) - first + 1);
    const char* name = text.empty() ? nullptr : DNLanguageNameForCode(text.c_str());
    return name ? name : "??";
}

// The size code picks the width and the standard picks the height; code 3 also halves the height.
// Standard 1 with code 3 gives 352 by 288, and standard 0 with code 0 gives 720 by 480. A value
// out of range gives a default DNSize, and that test must stay ahead of the table lookup.
DNSize pictureSize(int standard, int sizeCode) {
    static const float widths[] = {720, 704, 352, 352};
    if (sizeCode < 0 || sizeCode > 3 || (standard != 0 && standard != 1)) return DNSize{};
    const bool pal = standard == 1;
    float height = pal ? 576 : 480;
    if (sizeCode == 3) height /= 2;
    return DNSize{widths[sizeCode], height};
}

std::shared_ptr<DNDVDTVideo> videoStream(const IFOVideoStream& record, int position) {
    auto video = std::make_shared<DNDVDTVideo>();
    // Video indexes start at 1, while titles, audio tracks and subtitles made in titleFromRecord
    // start at 0.
    video->setIndex(position + 1);
    video->setVideoCodec(record.codec == 1 ? "mpeg2" : record.codec == 0 ? "mpeg1" : "unknown codec");
    video->setVideoStandard(record.standard == 1   ? "pal"
                            : record.standard == 0 ? "ntsc"
                                                   : "unknown standard");
    // Codes 0 and 3 are the two aspects handled; any other value is logged and stored as 1:1, so
    // the title still loads.
    if (record.aspect == 0) {
        video->setVideoAspect(DNSize{4, 3});
    } else if (record.aspect == 3) {
        video->setVideoAspect(DNSize{16, 9});
    } else {
        DNConsoleLog("Cannot parse DVD video aspect!!!");
        video->setVideoAspect(DNSize{1, 1});
    }
    video->setVideoResolution(pictureSize(record.standard, record.pictureSize));
    return video;
}

// Codes 1 and 5 have no case of their own and end as "unknown codec", like any value outside the
// list.
std::string audioCodec(int format) {
    switch (format) {
        case 0:
            return "ac3";
        case 2:
            return "mpeg1";
        case 3:
            return "mpeg2";
        case 4:
            return "lpcm";
        case 6:
            return "dts";
        default:
            return "unknown codec";
    }
}

// Builds one title from the reader's record. The position, counted from 0, becomes the title's
// index, which checkMainTitle_dvdSource later returns as the selection.
std::shared_ptr<DNDVDTitle> titleFromRecord(const IFOTitle& record, int position) {
    auto title = std::make_shared<DNDVDTitle>();
    title->setIndex(position);
    // The length is kept in whole seconds: 1 hour, 42 minutes and 30 seconds give 3600 + 2520 + 30
    // = 6150.
    title->setLength(record.hours * 3600 + record.minutes * 60 + record.seconds);
    title->setFrames(static_cast<float>(record.frames));
    // Rate codes other than 1 and 3 leave the frame rate at 0, so code that divides by it must
    // check first.
    title->setFps(record.frameRate == 1 ? 25.0f : record.frameRate == 3 ? 29.97f : 0.0f);
    if (record.isMainTitle == 1) {
        title->setIsMainTitle(true);
        title->setIsSelected(true);
    }
    // The array pointer is tested along with the count, so a record that reports streams but has a
    // null array yields no tracks. The audio and subpicture loops do the same.
    for (std::uint32_t i = 0; record.video && i < record.videoCount; ++i)
        title->videoTracks().push_back(videoStream(record.video[i], static_cast<int>(i)));
    for (std::uint32_t i = 0; record.audio && i < record.audioCount && i < maximumAudioStreams; ++i) {
        const IFOAudioStream& stream = record.audio[i];
        auto audio = std::make_shared<DNDVDTAudio>();
        audio->setIndex(static_cast<std::int32_t>(i));
        audio->setAudioID(stream.streamID);
        audio->setChannel(stream.channels);
        audio->setAudioCodec(audioCodec(stream.format));
        audio->setAudioLang(languageName(stream.language, sizeof stream.language));
        title->audioTracks().push_back(audio);
    }
    for (std::uint32_t i = 0;
         record.subpictures && i < record.subpictureCount && i < maximumSubpictureStreams; ++i) {
        auto subtitle = std::make_shared<DNDVDTSubtitle>();
        subtitle->setIndex(static_cast<std::int32_t>(i));
        subtitle->setSubtitleName(
            languageName(record.subpictures[i].language, sizeof record.subpictures[i].language));
        title->subtitleTracks().push_back(subtitle);
    }
    // Runs last because the three track lists must be filled before the title sets up its track
    // indexes.
    title->initializeTracksIndexOnDidLoadDVDTitleInfo();
    return title;
}

// True when the folder directly contains at least one file name with the extension "ifo" in any
// letter case. A folder that cannot be listed counts as having none.
bool holdsInformationFiles(const std::string& folder) {
    auto entries = platform::FileManager::contentsOfDirectory(folder);
    if (!entries) return false;
    return std::any_of(entries->begin(), entries->end(), [](const std::string& name) {
        return DNLowercaseASCII(platform::FileManager::pathExtension(name)) == "ifo";
    });
}

}  // namespace

std::vector<std::shared_ptr<NXDVDSourceInfo>> NXDVDUtilities::getMountedDiscs(
    const platform::SystemRoots& roots) {
    std::vector<std::shared_ptr<NXDVDSourceInfo>> sources;
    for (const auto& disc : platform::MountedDiscs::opticalDiscs(roots)) {
        // A data or audio disc has nothing to convert.
        if (!platform::FileManager::isDirectory(
                platform::FileManager::appendingPathComponent(disc.mountPoint, "VIDEO_TS")))
            continue;
        auto source = NXDVDSourceInfo::sourceInfo();
        source->setSourceType(NXDVDSourceTypeDisc);
        source->setDiscNumber(disc.position);
        source->setPath(disc.mountPoint);
        source->setName(disc.volumeName);
        source->setDevicePath(disc.devicePath);
        sources.push_back(std::move(source));
    }
    return sources;
}

std::string NXDVDUtilities::readerLibraryPath() {
    return platform::FileManager::appendingPathComponent(platform::Bundle::main().frameworksPath(),
                                                         "libiforead.so");
}

// Tries the cases in order: a plain file goes to the reader as it is, and so does a folder whose
// VIDEO_TS lists ifo files. Otherwise the device of the mounted disc holding the path is used, and
// if there is none, the path itself, leaving the reader to report the failure.
std::string NXDVDUtilities::readerPathForPath(const std::string& path, const platform::SystemRoots& roots) {
    if (platform::FileManager::fileExists(path) && !platform::FileManager::isDirectory(path)) return path;
    if (platform::FileManager::isDirectory(path)) {
        // Trailing slashes are removed for the suffix test alone: "/x/VIDEO_TS/" is then searched
        // directly and not as "/x/VIDEO_TS/VIDEO_TS". The value returned below is still the path
        // as it was given.
        std::string trimmed = path;
        while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
        bool isVideoTS = trimmed.size() >= 8 && trimmed.compare(trimmed.size() - 8, 8, "VIDEO_TS") == 0;
        std::string folder =
            isVideoTS ? trimmed : platform::FileManager::appendingPathComponent(trimmed, "VIDEO_TS");
        if (holdsInformationFiles(folder)) return path;
    }
    if (auto disc = platform::MountedDiscs::discHoldingPath(path, roots)) return disc->devicePath;
    return path;
}

std::optional<NXDVDStructure> NXDVDUtilities::readDVDIFO_device(const std::string& path,
                                                                const std::string& device) {
    return readDVDIFO_device(path, device, readerLibraryPath());
}

std::optional<NXDVDStructure> NXDVDUtilities::readDVDIFO_device(const std::string& path,
                                                                const std::string& /*device*/,
                                                                const std::string& libraryPath,
                                                                const platform::SystemRoots& roots) {
    // The library object must outlive every use of the function pointers taken from it and of the
    // info record, so it stays in scope until the function returns.
    platform::DynamicLibrary library(libraryPath);
    if (!library.isOpen()) {
        DNLog("Error On Open Parse DVD Lib: %s", library.errorString().c_str());
        return NXDVDStructure{};
    }
    // The log hook is optional and is set before the read, so that messages from the read itself
    // reach the log.
    if (auto setLog = library.function<IFOSetDebugLogFunctionProc>("SetDebugLogFunction")) setLog(&readerLog);
    auto getInfo = library.function<IFOGetDVDInfoProc>("get_dvd_info");
    auto freeInfo = library.function<IFOFreeDVDInfoProc>("free_dvd_info");
    if (!getInfo) return NXDVDStructure{};

    std::string readerPath = readerPathForPath(path, roots);
    DNLog("read DVD IFO Info %s", readerPath.c_str());
    IFODVDInfo* info = getInfo(readerPath.c_str());
    // A null record means the reader ran but found no usable DVD, which is reported differently
    // from the empty structure returned above.
    if (!info) return std::nullopt;
    DNLog("read DVD ISO OK");

    NXDVDStructure structure;
    // This is the count as reported. If the reader returns a null title array, the list below is
    // present but empty, and the two can differ.
    structure.numberOfTitles = info->titleCount;
    std::vector<std::shared_ptr<DNDVDTitle>> titles;
    titles.reserve(100);
    for (std::uint32_t i = 0; info->titles && i < info->titleCount; ++i)
        titles.push_back(titleFromRecord(info->titles[i], static_cast<int>(i)));
    DNLog("read DVD struct OK");
    structure.listOfTitles = std::move(titles);
    // The record may be freed only now, because titleFromRecord reads its strings and stream
    // arrays while the titles are being built.
    if (freeInfo) freeInfo(info);
    DNLog("free DVD info struct and return");
    return structure;
}

std::string NXDVDUtilities::mainTitleTablePath() {
    return platform::Bundle::main().pathForResource("DVDMajorTitleHelper", "plist");
}

std::int32_t NXDVDUtilities::findMainTitleFromConfig(const std::string& discName) {
    return findMainTitleFromConfig(discName, mainTitleTablePath());
}

// The table is an array of rows, and the first row whose name matches wins. A missing, unreadable
// or differently shaped table gives -1, so callers can treat it like a disc that is not listed.
std::int32_t NXDVDUtilities::findMainTitleFromConfig(const std::string& discName,
                                                     const std::string& tablePath) {
    if (tablePath.empty()) return -1;
    auto table = platform::PropertyList::readFile(tablePath);
    if (!table || !table->isArray()) return -1;
    const std::string wanted = platform::uppercaseASCII(discName);
    for (const auto& row : table->arrayValue()) {
        const platform::Value& name = row["name"];
        // The key must match the table's spelling letter for letter. The fallback of -1 makes a
        // matching row without a usable number look the same as no match.
        if (name.isString() && platform::uppercaseASCII(name.string()) == wanted)
            return static_cast<std::int32_t>(row["majorTiltleIndex"].toInteger(-1));
    }
    return -1;
}
