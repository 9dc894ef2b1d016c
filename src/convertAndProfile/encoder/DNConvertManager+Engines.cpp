// The engines a job runs on. An engine joins by a class here and a case in makeEngine.
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"

namespace convert_manager {
namespace {

// The general converter library, through its adapter. Its progress is spread over a group's runs:
// the members share the first 98 percent and the join the last 2.
class GeneralConverterEngine final : public ConvertEngine {
public:
    bool load(void* relayData) override {
        if (DAZuruzivInit(DNConvertEventRelay, relayData) != 0) return false;
        DAZuruzivSetLogCallback(DNConvertLogRelay);
        return true;
    }
    std::int32_t run(DNArgvRecord& record) override {
        return DAZuruzivEncode(record.argc, record.argv, record.runLength);
    }
    void unload() override { DAZuruzivUnload(); }
    void stop() override { DAZuruzivStop(); }

    EngineReading read(const ProgressParts& parts) override {
        EngineReading reading;
        reading.percent = static_cast<float>(DAZuruzivProgress());
        reading.figures.convertedTime = DAZuruzivElapsed();
        reading.figures.fps = DAZuruzivRate();
        if (parts.mode == DNConvertModeGroup)
            reading.percent = DNGroupProgress(parts.partCount, parts.startedCount, reading.percent);
        return reading;
    }

    EngineOutcome outcomeOf(std::int32_t result) const override {
        switch (result) {
            case DNDAZuruzivRunStopped:
                return EngineOutcome::Stopped;
            case DNDAZuruzivRunCannotStart:
                return EngineOutcome::CannotStart;
            case DNDAZuruzivRunKilled:
                return EngineOutcome::Killed;
            case DNDAZuruzivRunOutputFailed:
                return EngineOutcome::OutputIncomplete;
            default:
                return result > 0 ? EngineOutcome::ConverterStatus : EngineOutcome::Unknown;
        }
    }
};

}  // namespace

std::unique_ptr<ConvertEngine> makeEngine(DNEngineType type) {
    switch (type) {
        case DNEngineDAZuruziv:
            return std::make_unique<GeneralConverterEngine>();
        // The disc engines come with the conversion of disc titles.
        case DNEngineDiscCore:
        case DNEngineStreamDump:
        case DNEngineISOBackup:
        case DNEngineDVD2MKV:
            break;
    }
    return nullptr;
}

}  // namespace convert_manager
