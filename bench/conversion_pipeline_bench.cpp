// One conversion through the whole pipeline (a file node from the loader, a catalogue profile, its
// builder, the conversion manager, the engine adapter and the engine) against the ffmpeg program
// doing the same conversion with the same options, measured in one run. The ratio of the wall
// times is printed (goal: at most 1.03).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ArgumentTranslation.h"
#include "BenchSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"

namespace {


const std::string kMedia = CONVERSION_BENCH_MEDIA_DIR;

// The settings, the log and the temporary files of the run stay in a folder of their own.
std::string prepare() {
    static const std::string root = [] {
        std::string folder = bench::isolate("vantrel-bench");
        bench::runFixtureScript(CONVERTER_FIXTURE_SCRIPT, "'" + kMedia + "' bench");
        DNCreateDirectory(DNAppSupportFolder());
        return folder;
    }();
    return root;
}

// The ffmpeg command of the conversion the builder writes for the node, into `output`.
std::vector<std::string> plainCommandFor(const std::shared_ptr<DNFileNode>& node, const std::string& output) {
    DNEncoderConfig config;
    config.cpuCores = DNSetting::shareSetting()->mainWindowSetting()->cpuCore();
    config.setOutputFolder(DNSetting::shareSetting()->appSetting()->videoOutputDirectory());
    DNArgvAssembler builder = DNFindArgvAssembler(node->profile()->argvAssembler());
    if (builder == nullptr) throw std::runtime_error("the profile's builder is missing");
    DNArgvRecordPtr record = builder(node, 0, config);
    if (!record) throw std::runtime_error("the builder gave no vector");
    std::vector<std::string> arguments = record->arguments();
    arguments.erase(arguments.begin());  // the program-name slot
    arguments.back() = output;
    std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-nostdin"};
    for (std::string& argument : dazuruziv::translateArguments(arguments))
        command.push_back(std::move(argument));
    return command;
}

void PipelineVersusFfmpeg(benchmark::State& state) {
    const std::string root = prepare();
    const std::string outputFolder = root + "/out";
    mkdir(outputFolder.c_str(), 0700);
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(outputFolder);
    auto profile = DNProfile::parserFromContentOfFile(std::string(VANTREL_BUNDLE_DIR) +
                                                      "/Contents/Resources/configFiles/Profiles/Video/"
                                                      "MP4_H264_profile.plist");
    auto node = DNFileNode::fileNodeWithFile(kMedia + "/bench-clip.mp4", false);
    if (!node) {
        state.SkipWithError("the loader refused the clip");
        return;
    }
    node->setProfile(profile);
    node->nodeInfo()->setOutputName("pipeline");
    const std::string plainOutput = root + "/plain.mp4";
    const std::vector<std::string> plainCommand = plainCommandFor(node, plainOutput);

    bench::comparePipelineWithPlainTool(
        state, [&] { return DNVideoZadodededStart(node, 0, nullptr, nullptr); }, plainCommand,
        [&] { platform::FileManager::removeItem(node->outputName()); });
    platform::FileManager::removeItem(plainOutput);
}
BENCHMARK(PipelineVersusFfmpeg)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
