// The engines a job runs on. An engine joins by a class here and a case in makeEngine.
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/encoder/DNDVD2MKVAdapter.h"
#include "convertAndProfile/encoder/DNISOBackUpCore.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "convertAndProfile/encoder/DNQVPlayerDump.h"

namespace convert_manager {
namespace {

// An engine's percent of its run spread over the item's runs: a group's members share the first
// 98 percent and the join the last 2; the passes of a file or a title share it equally.
float itemPercent(const ProgressParts& parts, float percent) {
    // Group mode also covers merged DVD titles, where partCount is the passes of all members plus
    // one for the join: three titles in two passes give 3 * 2 + 1 = 7 parts. A merge of a single
    // title is worked out in title mode, so it takes the even split below.
    if (parts.mode == DNConvertModeGroup)
        return DNGroupProgress(parts.partCount, parts.startedCount, percent);
    return DNPassProgress(parts.partCount, parts.startedCount, percent);
}

// What a result of the disc engine, or of the DVD-to-MKV engine that shares its result codes, says.
EngineOutcome discEngineOutcome(std::int32_t result) {
    // The named codes are told apart first, and what is left is judged by its sign. A positive
    // number is taken as the converter's own exit status, which noteEngineFailure can quote when
    // no error line was kept; zero or an unnamed negative number says nothing about the cause and
    // becomes Unknown.
    switch (result) {
        case QVEncoderStopped:
            return EngineOutcome::Stopped;
        case QVEncoderCannotStart:
            return EngineOutcome::CannotStart;
        case QVEncoderKilled:
            return EngineOutcome::Killed;
        case QVEncoderOutputFailed:
            return EngineOutcome::OutputIncomplete;
        default:
            return result > 0 ? EngineOutcome::ConverterStatus : EngineOutcome::Unknown;
    }
}

// The general converter library, through its adapter.
class GeneralConverterEngine final : public ConvertEngine {
public:
    bool load(void* relayData, const DNEncoderConfig&) override {
        // The log callback is set only once the library has initialised; a failed start returns
        // before anything else in the library is called.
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
        // The figures hold what the library reports for the run going on, while reading.percent is
        // already spread over the whole item. Keep the two apart: a second pass starts again in
        // the library but not in the item's percent.
        EngineReading reading;
        reading.figures.convertedTime = DAZuruzivElapsed();
        reading.figures.fps = DAZuruzivRate();
        reading.figures.frameNumber = DAZuruzivFrames();
        reading.percent = itemPercent(parts, static_cast<float>(DAZuruzivProgress()));
        return reading;
    }

    EngineOutcome outcomeOf(std::int32_t result) const override {
        // These codes belong to this adapter, so a result must be read by the engine that returned
        // it. This engine leaves failureText to the base class, so its failures are explained by
        // the result and the kept error line.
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

// The disc engine library, through its adapter.
class DiscCoreEngine final : public ConvertEngine {
public:
    bool load(void* relayData, const DNEncoderConfig& config) override {
        if (DNQVEncoderLoad(DNConvertEventRelay, relayData) != 0) return false;
        DNQVEncoderSetLogCallback(DNConvertLogRelay);
        // Of the engines here, this is the only one that reads the configuration on loading; the
        // setting is passed after the library has loaded and before load reports success.
        DNQVEncoderConfig(config.engineSafeMode);
        return true;
    }
    std::int32_t run(DNArgvRecord& record) override {
        return Encoder_Start(record.argc, record.argv, record.runLength);
    }
    void unload() override { DNQVEncoderUnload(); }
    void stop() override { DNQVEncoderStop(); }

    EngineReading read(const ProgressParts& parts) override {
        EngineReading reading;
        // This call has to come first, because the item's percent below is worked out from the
        // percent it fills in. Afterwards figures.percent is still the run's own and
        // reading.percent the item's.
        DNQVEncoderProgress(&reading.figures);
        reading.percent = itemPercent(parts, static_cast<float>(reading.figures.percent));
        return reading;
    }

    EngineOutcome outcomeOf(std::int32_t result) const override { return discEngineOutcome(result); }
    std::string failureText() const override { return DNQVEncoderLastError(); }
    // No other engine here overrides this; the rest answer with the base class's version.
    std::int32_t videoLength() override { return DNQVEncoderVideoLength(); }
};

// What a backup tool's result says: its own status, or how the runner saw it end.
EngineOutcome backupToolOutcome(std::int32_t result) {
    // There is no outcome for incomplete output here, unlike the disc engine's mapping. A positive
    // status that is none of the named codes, say 2, becomes ConverterStatus, and zero or another
    // negative value becomes Unknown.
    switch (result) {
        case DNBackupToolStopped:
            return EngineOutcome::Stopped;
        case DNBackupToolCannotStart:
            return EngineOutcome::CannotStart;
        case DNBackupToolKilled:
            return EngineOutcome::Killed;
        default:
            return result > 0 ? EngineOutcome::ConverterStatus : EngineOutcome::Unknown;
    }
}

// The disc image tool, through its adapter. It reads no frames: the rate shown is 0.
class ISOBackupEngine final : public ConvertEngine {
public:
    bool load(void* relayData, const DNEncoderConfig&) override {
        // Only a callback is registered, so loading cannot fail; a tool that cannot start shows up
        // later, in the result of the run.
        DNISOBackupSetCallback(DNConvertEventRelay, relayData);
        return true;
    }
    std::int32_t run(DNArgvRecord& record) override {
        return DNISOBackupStart(record.argc, record.argv, record.runLength);
    }
    void unload() override { DNISOBackupClearCallback(); }
    void stop() override { DNISOBackupStop(); }

    EngineReading read(const ProgressParts& parts) override {
        EngineReading reading;
        // Only the time and the percent are filled in; the other figures keep their initial
        // values.
        reading.figures.convertedTime = DNISOBackupTime();
        reading.percent = itemPercent(parts, static_cast<float>(DNISOBackupProgress()));
        return reading;
    }

    EngineOutcome outcomeOf(std::int32_t result) const override {
        // This tool has a stop code of its own besides the one the backup tools share. It is
        // tested first, since the shared mapping does not know it and would turn a user's stop
        // into a failure with a reason noted.
        return result == QVISOBackupStopped ? EngineOutcome::Stopped : backupToolOutcome(result);
    }
    // The text is read from the one shared core, not from this object, so it is not tied to a
    // particular engine instance.
    std::string failureText() const override { return DNISOBackUpCore::shareBackupCore().lastError(); }
};

// The player's stream dump, through its adapter. It decodes no frames: the rate shown is 0.
class StreamDumpEngine final : public ConvertEngine {
public:
    bool load(void* relayData, const DNEncoderConfig&) override {
        // As with the disc image tool, registering the callback cannot fail, and a missing player
        // is reported by the run's result.
        DNQVPlayerSetCallback(DNConvertEventRelay, relayData);
        return true;
    }
    std::int32_t run(DNArgvRecord& record) override {
        return DNQVPlayerDumpStart(record.argc, record.argv, record.runLength);
    }
    void unload() override { DNQVPlayerClearCallback(); }
    void stop() override { DNQVPlayerDumpStop(); }

    EngineReading read(const ProgressParts& parts) override {
        EngineReading reading;
        reading.figures.convertedTime = DNQVPlayerDumpTime();
        reading.percent = itemPercent(parts, static_cast<float>(DNQVPlayerDumpProgress()));
        return reading;
    }

    // The shared backup codes are enough here, as the dump has no separate stop code to test.
    EngineOutcome outcomeOf(std::int32_t result) const override { return backupToolOutcome(result); }
    std::string failureText() const override { return DNQVPlayer::shareQVPlayer().lastError(); }
};

// The DVD to MKV engine library, through its adapter.
class DVDToMKVEngine final : public ConvertEngine {
public:
    bool load(void* relayData, const DNEncoderConfig&) override {
        // Only the event relay is handed over, with no log relay as the first two engines set.
        return DNDVD2MKVInit(DNConvertEventRelay, relayData) == 0;
    }
    std::int32_t run(DNArgvRecord& record) override {
        return DNDVD2MKVRun(record.argc, record.argv, record.runLength);
    }
    void unload() override { DNDVD2MKVUnload(); }
    void stop() override { DNDVD2MKVStop(); }

    EngineReading read(const ProgressParts& parts) override {
        EngineReading reading;
        reading.figures.convertedTime = DNDVD2MKVElapsed();
        reading.figures.fps = DNDVD2MKVRate();
        reading.figures.frameNumber = DNDVD2MKVFrames();
        reading.percent = itemPercent(parts, static_cast<float>(DNDVD2MKVPercent()));
        return reading;
    }

    // The library returns the disc engine's codes, so a change to that mapping changes both
    // engines.
    EngineOutcome outcomeOf(std::int32_t result) const override { return discEngineOutcome(result); }
    std::string failureText() const override { return DNDVD2MKVLastError(); }
};

}  // namespace

// Each call makes a new engine that the caller owns and that is not loaded yet: load has to
// succeed before run. The switch has no default, so a compiler that warns about unhandled
// enumerators can point out a type added without a case.
std::unique_ptr<ConvertEngine> makeEngine(DNEngineType type) {
    switch (type) {
        case DNEngineDAZuruziv:
            return std::make_unique<GeneralConverterEngine>();
        case DNEngineDiscCore:
            return std::make_unique<DiscCoreEngine>();
        case DNEngineISOBackup:
            return std::make_unique<ISOBackupEngine>();
        case DNEngineDVD2MKV:
            return std::make_unique<DVDToMKVEngine>();
        case DNEngineStreamDump:
            return std::make_unique<StreamDumpEngine>();
    }
    // Reached only by a value that has no case above; the caller then gets null in place of an
    // engine.
    return nullptr;
}

}  // namespace convert_manager
