#include "DiscStandIn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

namespace encoder_test {

// The adapter gets the path even when the library does not open here; only the reset to zero
// progress, success and no hold is skipped then.
DiscStandIn::DiscStandIn(const std::string& path) : library_(path) {
    DNQVEncoderSetLibraryPath(path);
    if (!library_.isOpen()) return;
    report({0, 0, 0, 0});
    finish(0, "");
    holdUntilStopped(false);
}

// The lookup goes by name alone, so Function must match the library's own signature: a mismatch
// would still compile. A missing name throws instead of leaving a null pointer to be called.
template <class Function>
Function DiscStandIn::entry(const char* name) {
    auto function = library_.function<Function>(name);
    if (function == nullptr) throw std::runtime_error(std::string("the stand-in lacks ") + name);
    return function;
}

void DiscStandIn::report(QVEncodeProgress progress) {
    entry<void (*)(QVEncodeProgress)>("StandIn_Report")(progress);
}

// The library receives bare pointers into the caller's strings, so it must copy any text it needs
// after this call.
void DiscStandIn::finish(int result, const std::string& lastError, const std::string& onlyWith) {
    entry<void (*)(int, const char*, const char*)>("StandIn_Finish")(result, lastError.c_str(),
                                                                     onlyWith.c_str());
}

void DiscStandIn::holdUntilStopped(bool hold) {
    entry<void (*)(bool)>("StandIn_HoldUntilStopped")(hold);
}

bool DiscStandIn::converting() {
    return entry<bool (*)()>("StandIn_Converting")();
}

int DiscStandIn::progressCalls() {
    return entry<int (*)()>("StandIn_ProgressCalls")();
}

int DiscStandIn::configOption() {
    return entry<int (*)()>("StandIn_ConfigOption")();
}

int DiscStandIn::runLength() {
    return entry<int (*)()>("StandIn_RunLength")();
}

bool DiscStandIn::hasLogFunction() {
    return entry<bool (*)()>("StandIn_HasLogFunction")();
}

bool DiscStandIn::hasEventFunction() {
    return entry<bool (*)()>("StandIn_HasEventFunction")();
}

// The library is told the buffer's size and has to end the text with a null, since the string is
// built from it up to there.
std::string DiscStandIn::arguments() {
    char text[4096];
    entry<void (*)(char*, int)>("StandIn_Arguments")(text, sizeof text);
    return text;
}

std::shared_ptr<DNProfile> catalogueDVDProfile(const std::string& name) {
    const std::string path =
        platform::Bundle::main().resourcePath() + "/configFiles/Profiles/DVD/" + name + ".plist";
    if (!platform::FileManager::fileExists(path)) throw std::runtime_error("no catalogue profile " + path);
    return DNProfile::parserFromContentOfFile(path);
}

namespace {

// The folder of a disc the fixture script makes, once a run (`made` is how that went).
std::string fixtureDisc(bool made, const char* folder) {
    // A failed run is remembered too: later calls for that disc throw again without another try.
    if (!made) throw std::runtime_error(std::string("the DVD fixture ") + folder + " could not be made");
    return std::string(DVD_FIXTURE_DIR) + "/" + folder;
}

// The option is appended as it stands, so it brings its own leading space: " --long-title 60"
// gives 'script' 'folder' --long-title 60.
bool makeFixtureDisc(const std::string& option) {
    const std::string command =
        std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "'" + option;
    return std::system(command.c_str()) == 0;
}

}  // namespace

std::string dvdFixtureFolder() {
    static const bool made = makeFixtureDisc("");
    return fixtureDisc(made, "TINYDVD");
}

std::string mixedRatesDVDFolder() {
    static const bool made = makeFixtureDisc(" --mixed-rates");
    return fixtureDisc(made, "MIXEDRATES");
}

std::string bilingualDVDFolder() {
    static const bool made = makeFixtureDisc(" --bilingual");
    return fixtureDisc(made, "BILINGUAL");
}

std::string silentTitleDVDFolder() {
    static const bool made = makeFixtureDisc(" --silent-title");
    return fixtureDisc(made, "SILENT");
}

// Each standard has its own static, so asking for one does not make the other. Whatever is not
// "ntsc" gets the PAL disc.
std::string flashBeepDVDFolder(const std::string& standard) {
    if (standard == "ntsc") {
        static const bool made = makeFixtureDisc(" --flash-beep ntsc");
        return fixtureDisc(made, "FLASHBEEPNTSC");
    }
    static const bool made = makeFixtureDisc(" --flash-beep pal");
    return fixtureDisc(made, "FLASHBEEPPAL");
}

std::string longTitleDVDFolder() {
    static const bool made = makeFixtureDisc(" --long-title 60");
    return fixtureDisc(made, "LONGDVD60");
}

}  // namespace encoder_test
