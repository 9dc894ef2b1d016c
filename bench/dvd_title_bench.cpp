// A one-minute DVD title through the whole pipeline (a DVD node, a catalogue DVD profile, its
// builder, the conversion manager, the disc engine adapter, the engine and its reader child)
// against the ffmpeg program reading the title's VOB file with the same options, measured in one
// run. The ratio of the wall times is printed (goal: at most 1.03).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DiscArguments.h"
#include "FfmpegCommand.h"
#include "TitleDescription.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "model/DNDVDNode.h"
#include "platform/foundation/FileManager.h"
#include "support/DVDNodes.h"

namespace {

constexpr int kTitleSeconds = 60;
const std::string kMedia = DVD_BENCH_MEDIA_DIR;
const std::string kDisc = kMedia + "/LONGDVD" + std::to_string(kTitleSeconds);
// Title 1 is alone in its title set, so this file is the title and nothing else.
const std::string kTitleVOB = kDisc + "/VIDEO_TS/VTS_01_1.VOB";

std::string prepare() {
    static const std::string root = [] {
        std::string folder = bench::isolate("vantrel-dvd-bench");
        bench::runFixtureScript(DVD_FIXTURE_SCRIPT,
                                "'" + kMedia + "' --long-title " + std::to_string(kTitleSeconds));
        DNCreateDirectory(DNAppSupportFolder());
        return folder;
    }();
    return root;
}

// The title as the disc scanner describes it, with the profile and an output name.
std::shared_ptr<DNDVDNode> titleNode(const std::shared_ptr<DNProfile>& profile) {
    return vantrel::testing::dvdNodeOf({kTitleSeconds}, profile, "pipeline", kDisc);
}

// What the reader child tells the engine of the title.
iforead::TitlePlayback describeTitle() {
    const std::string command = "'" + std::string(VANTREL_BUNDLE_DIR) +
                                "/Contents/fws/qvvideocore-reader' describe '" + kDisc + "' 1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    auto title = qvvideocore::decodeTitle(text);
    if (!title) throw std::runtime_error("the reader did not describe the title");
    return *title;
}

// The ffmpeg command the engine runs for the builder's vector, reading the VOB file in place of
// the reader's pipe and writing `output`.
std::vector<std::string> plainCommandFor(const std::shared_ptr<DNDVDNode>& node,
                                         const iforead::TitlePlayback& title, const std::string& output) {
    // As the conversion manager fills it from the settings, safe mode off.
    const auto setting = DNSetting::shareSetting()->mainWindowSetting();
    DNEncoderConfig config;
    config.useDVDNavigation = 1;
    config.deinterlace = setting->deinterlacing() ? 1 : 0;
    config.highQuality = setting->highQuality() ? 1 : 0;
    config.cpuCores = setting->cpuCore();
    config.setOutputFolder(DNSetting::shareSetting()->appSetting()->videoOutputDirectory());
    DNArgvAssembler builder = DNFindArgvAssembler(node->profile()->argvAssembler());
    if (builder == nullptr) throw std::runtime_error("the profile's builder is missing");
    DNArgvRecordPtr record = builder(node, 0, config);
    if (!record) throw std::runtime_error("the builder gave no vector");
    std::vector<std::string> arguments = record->arguments();
    arguments.erase(arguments.begin());  // the program-name slot
    std::string error;
    const auto job = qvvideocore::parseDiscArguments(arguments, error);
    if (!job) throw std::runtime_error("the engine refuses the vector: " + error);
    qvvideocore::CommandInput input;
    input.path = kTitleVOB;
    input.title = &title;
    input.outputPath = output;
    const auto command = qvvideocore::buildCommand(*job, input, error);
    if (!command) throw std::runtime_error("no ffmpeg command: " + error);
    std::vector<std::string> plain = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error"};
    plain.insert(plain.end(), command->arguments.begin(), command->arguments.end());
    return plain;
}

void DVDTitlePipelineVersusFfmpeg(benchmark::State& state) {
    const std::string root = prepare();
    const std::string outputFolder = root + "/out";
    mkdir(outputFolder.c_str(), 0700);
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(outputFolder);
    DNSetting::shareSetting()->mainWindowSetting()->setSafemode(false);
    auto profile = DNProfile::parserFromContentOfFile(std::string(VANTREL_BUNDLE_DIR) +
                                                      "/Contents/Resources/configFiles/Profiles/DVD/"
                                                      "DVD_PCGen_MP4_MPEG4_profile.plist");
    if (!profile) {
        state.SkipWithError("the DVD profile is missing");
        return;
    }
    auto node = titleNode(profile);
    const std::string plainOutput = root + "/plain.mp4";
    const std::vector<std::string> plainCommand = plainCommandFor(node, describeTitle(), plainOutput);

    bench::comparePipelineWithPlainTool(
        state, [&] { return DNVideoZadodededStart(node, 0, nullptr, nullptr); }, plainCommand,
        [&] { platform::FileManager::removeItem(node->titleAtIndex(0)->outputName()); },
        [&] { platform::FileManager::removeItem(plainOutput); });
    platform::FileManager::removeItem(plainOutput);
}
BENCHMARK(DVDTitlePipelineVersusFfmpeg)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
