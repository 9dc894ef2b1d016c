// NXImageEngine: renders one photo slideshow into a movie through the renderer program in the
// bundle. The batch fills it with the slideshow's settings, runs beginEncoding on its conversion
// thread, reads the frame counters from the main thread while it runs, may stop it from either
// thread, and takes the finished movie's path afterwards. One runner serves one run.
//
// The job goes to the renderer as an XML property list under a unique temporary name, removed when
// the run is over. The renderer reports on its standard output, one message a line:
//   progress:<total frames>:<current frame>:<photo path>
//   result:<code>:<movie path>        (code 0 for success)
// A photo or movie path may itself hold colons. A movie is believed only when it is the job's
// target or one of the numbered names beside it that the renderer may take instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Utilities/Utilities.h"
#include "platform/foundation/Value.h"

namespace platform {
class Task;
}

class NXImageEngine {
public:
    // NXImageEngine.cpp: the job and the run
    NXImageEngine() = default;
    ~NXImageEngine();
    NXImageEngine(const NXImageEngine&) = delete;
    NXImageEngine& operator=(const NXImageEngine&) = delete;

    // Each setter stores one key of the job; a second call replaces it.
    void setShowDuration(float seconds);
    void setEffectList(const std::vector<std::int32_t>& codes);
    void setDataSource(const std::vector<std::string>& photoPaths);
    void setAudioList(const std::vector<std::string>& audioPaths);
    void setFrameRate(float framesPerSecond);
    void setVideoFrameResolution(DNSize size);

    // Writes the job and runs the renderer to its end; blocks the calling thread. A runner that
    // was stopped before it began does not start the renderer.
    void beginEncoding();
    // Ends a running renderer. Safe from any thread, and when nothing runs.
    void stopEncoding();

    // The job as it stands, made with its fixed keys on first use.
    platform::Value storage();
    // Writes the job as an XML property list, atomically.
    bool writeJobFile(const std::string& path);
    // The renderer program; empty when the bundle lacks it.
    static std::string execute_bin_path();

    // NXImageEngine+Output.cpp: the renderer's messages and what they report
    // From the last progress message; 0 before the first.
    std::uint32_t totalFrames() const { return total_; }
    std::uint32_t currentFrame() const { return curr_; }
    // The photo of the last progress message (a string value); the null value before the first.
    platform::Value currentImagePath() const;
    // The movie of the last successful result; none before one, after a failed one, and after a
    // stop that came before the result.
    std::optional<std::string> finiallyVideoPath() const;

    // Output of the renderer as it arrives: complete lines are parsed at once, a piece without its
    // line feed waits for the rest, or for onQVPlayerOutputEnded.
    void onQVPlayerOutputChanged(std::string_view bytes);
    void onQVPlayerOutputEnded();

private:
    // NXImageEngine.cpp
    void setStorageValue(const char* key, platform::Value value);

    // NXImageEngine+Output.cpp
    void parseMessage(std::string_view message);

    // The conversion thread runs the renderer, the task's reader thread parses its output, the
    // main thread reads what it reported and may stop it: guarded by lock_.
    mutable std::mutex lock_;
    platform::Value storage_info;
    std::shared_ptr<platform::Task> currentTask;
    bool isStoped = false;
    platform::Value currentImagePath_;
    std::optional<std::string> finiallyImagePath;
    std::atomic<std::uint32_t> total_{0};  // any thread, without the lock
    std::atomic<std::uint32_t> curr_{0};   // any thread, without the lock
    std::string pendingOutput_;
};
