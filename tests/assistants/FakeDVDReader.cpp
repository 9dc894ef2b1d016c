// A stand-in for the DVD structure reader whose records the tests choose by the path they read:
// "codes" gives one title full of unusual codes, "count-only" a title count without title records;
// anything else reads as no DVD. It counts how often its records are released.
#include <cstring>
#include <string>

#include "iforead.h"

namespace {

IFOVideoStream video[] = {
    {1, 0, 1, 1},  // MPEG-2, NTSC, an aspect code of no meaning, 704 wide
    {7, 2, 3, 0},  // unknown codec and standard
};

IFOAudioStream makeAudio(int id, int format, const char* language, int channels) {
    IFOAudioStream stream{};
    stream.streamID = id;
    stream.format = format;
    std::strncpy(stream.language, language, sizeof stream.language - 1);
    stream.channels = channels;
    return stream;
}

IFOAudioStream audio[10] = {
    makeAudio(0x80, 1, "en ", 2), makeAudio(0x81, 5, "de\n", 6), makeAudio(0x82, 0, "zz", 2),
    makeAudio(0x83, 2, "fr", 2),  makeAudio(0x84, 3, "", 2),     makeAudio(0x85, 4, "it", 2),
    makeAudio(0x86, 6, "es", 6),  makeAudio(0x87, 0, "ja", 2),   makeAudio(0x88, 0, "ko", 2),
    makeAudio(0x89, 0, "nl", 2),
};

IFOSubpictureStream subpictures[33];

IFOTitle title;
IFODVDInfo codes;
IFODVDInfo countOnly;
int releases = 0;

void prepare() {
    for (int i = 0; i < 33; ++i) {
        subpictures[i].streamID = 0x20 + i;
        std::strcpy(subpictures[i].language, i == 0 ? " sv " : "fi");
    }
    title = IFOTitle{};
    title.hours = 1;
    title.minutes = 2;
    title.seconds = 3;
    title.frames = 7;
    title.frameRate = 3;
    title.videoCount = 2;
    title.video = video;
    title.audioCount = 10;
    title.audio = audio;
    title.subpictureCount = 33;
    title.subpictures = subpictures;
    title.isMainTitle = 1;
    codes = IFODVDInfo{1, &title};
    countOnly = IFODVDInfo{5, nullptr};
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void SetDebugLogFunction(IFODebugLogFunction) {}

__attribute__((visibility("default"))) IFODVDInfo* get_dvd_info(const char* path) {
    prepare();
    std::string name = path ? path : "";
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, "codes") == 0) return &codes;
    if (name.size() >= 10 && name.compare(name.size() - 10, 10, "count-only") == 0) return &countOnly;
    return nullptr;
}

__attribute__((visibility("default"))) void free_dvd_info(IFODVDInfo*) {
    ++releases;
}

__attribute__((visibility("default"))) int FakeReaderReleases() {
    return releases;
}

}  // extern "C"
