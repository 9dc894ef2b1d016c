/*
 * Runs ffprobe on each file of a join and works out from its video packet times how long its
 * pictures last. measureJoin returns one member per file in the order given, including files that
 * could not be probed, so positions still match the input list. joinedSeconds then adds the
 * lengths up, and one unknown length makes the whole sum unknown.
 */
#include "JoinLength.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/foundation/Task.h"

namespace qvvideocore {

namespace {

// $VANTREL_FFPROBE, else "ffprobe" found on PATH.
std::string probeProgram() {
    const char* configured = std::getenv("VANTREL_FFPROBE");
    return configured != nullptr && *configured != '\0' ? configured : "ffprobe";
}

// ffprobe writes "N/A" for a time the stream does not carry; atof would turn that into a
// believable 0.
bool told(const std::string& time) {
    return !time.empty() && time != "N/A";
}

// What ffprobe says of the file's video packets and of the file.
struct ProbedFile {
    // Kept as text so that a missing time stays distinct from a real 0 until told() has been
    // asked.
    struct Packet {
        std::string presented, decoded, length;
    };
    std::vector<Packet> packets;
    double fileSeconds = 0, startSeconds = 0;
};

bool probe(const std::string& file, ProbedFile& probed) {
    platform::Task task;
    task.setLaunchPath(probeProgram());
    task.setSearchesPath(true);
    // "p=1" puts the section name first on each line, which is how the handler tells packet lines
    // from the format line. The handler reads the fields by position, so a change to the entries
    // must be matched there.
    task.setArguments({"-v", "error", "-select_streams", "v:0", "-show_entries",
                       "packet=pts_time,dts_time,duration_time:format=start_time,duration", "-of", "csv=p=1",
                       file});
    task.setStandardInput(platform::Task::Stream::nullDevice());
    task.setOutputLineHandler([&probed](const std::string& line, bool isError) {
        if (isError) return;
        std::istringstream fields(line);
        std::string section;
        std::getline(fields, section, ',');
        if (section == "packet") {
            ProbedFile::Packet packet;
            std::getline(fields, packet.presented, ',');
            std::getline(fields, packet.decoded, ',');
            std::getline(fields, packet.length, ',');
            probed.packets.push_back(std::move(packet));
        } else if (section == "format") {
            std::string start, seconds;
            std::getline(fields, start, ',');
            std::getline(fields, seconds, ',');
            // An "N/A" here becomes 0, which measured() treats as no length.
            probed.startSeconds = std::atof(start.c_str());
            probed.fileSeconds = std::atof(seconds.c_str());
        }
    });
    if (!task.launch()) return false;
    task.waitUntilExit();
    return task.terminationStatus() == 0;
}

JoinMember measured(const std::string& file) {
    JoinMember member{file};
    ProbedFile probed;
    if (!probe(file, probed)) return member;
    member.startSeconds = probed.startSeconds;
    // Some muxers (MPEG program streams) stamp a presentation time only on some frames; every
    // frame has its decoding time, one after another at the same rate.
    const bool everyPresented =
        std::all_of(probed.packets.begin(), probed.packets.end(),
                    [](const ProbedFile::Packet& packet) { return told(packet.presented); });
    std::vector<std::pair<double, double>> frames;  // start, length (0 when not told)
    for (const ProbedFile::Packet& packet : probed.packets) {
        const std::string& start = everyPresented ? packet.presented : packet.decoded;
        if (told(start))
            frames.emplace_back(std::atof(start.c_str()),
                                told(packet.length) ? std::atof(packet.length.c_str()) : 0);
    }
    // Without one usable packet time, the container's duration stands in.
    if (frames.empty()) {
        member.pictureSeconds = std::max(0.0, probed.fileSeconds);
        return member;
    }
    // Packets arrive in decoding order, so with B-frames the presentation times are not ascending;
    // front and back below need them sorted.
    std::sort(frames.begin(), frames.end());
    double end = frames.front().first;
    for (const auto& [start, length] : frames) end = std::max(end, start + length);
    // A last frame without a length lasts as long as the one before it.
    if (frames.back().second <= 0 && frames.size() > 1)
        end = std::max(end, 2 * frames.back().first - frames[frames.size() - 2].first);
    // Measured from the first frame, not from zero: frames at 0.50, 0.54 and 0.58, the last
    // without a length, end at 2 * 0.58 - 0.54 = 0.62 and give 0.12 seconds.
    member.pictureSeconds = end - frames.front().first;
    return member;
}

}  // namespace

std::vector<JoinMember> measureJoin(const std::vector<std::string>& files) {
    std::vector<JoinMember> members;
    for (const std::string& file : files) members.push_back(measured(file));
    return members;
}

double joinedSeconds(const std::vector<JoinMember>& members) {
    double total = 0;
    for (const JoinMember& member : members) {
        // A partial sum would pass for the full length; 0 means unknown to the caller.
        if (member.pictureSeconds <= 0) return 0;
        total += member.pictureSeconds;
    }
    return total;
}

}  // namespace qvvideocore
