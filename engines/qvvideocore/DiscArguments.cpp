/*
 * Reads an argument vector in the old encoder's style into a DiscJob. parseDiscArguments walks the
 * vector once, looks up options that take a value in a table of setters, and treats what is left
 * as a title address or an input file. The setters write straight into the job through member
 * pointers, and colon-separated lists become OptionLists that keep order and duplicates, so that
 * readers can let the later entry win. The first bad argument ends the walk with an error text,
 * and the checks across options wait until the whole vector has been read.
 */
#include "DiscArguments.h"

#include <charconv>
#include <functional>
#include <map>

namespace qvvideocore {

// Splits at colons, then at the first equals sign of an item: bframes=3::nocabac gives (bframes,
// 3) and (nocabac, empty), with the empty item dropped. Duplicates are kept, because lastPosition
// needs their order. The loop ends since begin moves past text.size() after the last item.
OptionList OptionList::parse(const std::string& text) {
    OptionList list;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(':', begin);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(begin, end - begin);
        if (!item.empty()) {
            const std::size_t equals = item.find('=');
            if (equals == std::string::npos)
                list.entries_.emplace_back(item, "");
            else
                list.entries_.emplace_back(item.substr(0, equals), item.substr(equals + 1));
        }
        begin = end + 1;
    }
    return list;
}

// Searches from the back, so a repeated key answers with its latest place. Callers compare two
// positions to see which key came later, and the -1 for an absent key loses against any present
// one.
int OptionList::lastPosition(const std::string& key) const {
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i)
        if (entries_[static_cast<std::size_t>(i)].first == key) return i;
    return -1;
}

bool OptionList::has(const std::string& key) const {
    return lastPosition(key) >= 0;
}

// nullopt means the key is absent, an empty string that it was given without a value; callers rely
// on the difference.
std::optional<std::string> OptionList::value(const std::string& key) const {
    const int position = lastPosition(key);
    if (position < 0) return std::nullopt;
    return entries_[static_cast<std::size_t>(position)].second;
}

// Unlike OptionList::parse, this honours quotes: name="A: B":artist=C gives (name, A: B) and
// (artist, C). The quotes themselves are dropped, a further equals sign stays in the value, and a
// tag with an empty key is left out.
std::vector<std::pair<std::string, std::string>> parseInfoTags(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> tags;
    std::string key, value;
    bool inKey = true, quoted = false;
    auto finish = [&] {
        if (!key.empty()) tags.emplace_back(key, value);
        key.clear();
        value.clear();
        inKey = true;
    };
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ':' && !quoted) {
            finish();
        } else if (c == '=' && inKey && !quoted) {
            inKey = false;
        } else {
            (inKey ? key : value) += c;
        }
    }
    // The last tag has no colon after it, so it is stored here.
    finish();
    return tags;
}

namespace {

// The whole text must be a number that fits an int: 12a, an empty text and an overflowing number
// all fail. The target may already have changed on failure, as 12a leaves 12 in it.
bool readInteger(const std::string& text, int& number) {
    const char* last = text.data() + text.size();
    auto [end, failure] = std::from_chars(text.data(), last, number);
    return failure == std::errc() && end == last;
}

// Takes plain decimal seconds such as 90.5; a time like 1:30 fails because the text is not used
// up. The final comparison refuses negative values and NaN.
bool readSeconds(const std::string& text, double& seconds) {
    const char* last = text.data() + text.size();
    auto [end, failure] = std::from_chars(text.data(), last, seconds);
    return failure == std::errc() && end == last && seconds >= 0;
}

bool readTitleAddress(const std::string& argument, DiscJob& job) {
    for (const char* scheme : {"dvd://", "dvdnav://"}) {
        const std::string prefix = scheme;
        if (argument.rfind(prefix, 0) != 0) continue;
        job.navigation = prefix == "dvdnav://";
        return readInteger(argument.substr(prefix.size()), job.titleNumber) && job.titleNumber > 0;
    }
    return false;
}

using Setter = std::function<bool(DiscJob&, const std::string&)>;

Setter text(std::string DiscJob::*field) {
    return [field](DiscJob& job, const std::string& value) {
        job.*field = value;
        return true;
    };
}

// A repeated option replaces the earlier list as a whole; the two are not merged.
Setter options(OptionList DiscJob::*field) {
    return [field](DiscJob& job, const std::string& value) {
        job.*field = OptionList::parse(value);
        return true;
    };
}

Setter integer(int DiscJob::*field) {
    return [field](DiscJob& job, const std::string& value) { return readInteger(value, job.*field); };
}

Setter seconds(double DiscJob::*field) {
    return [field](DiscJob& job, const std::string& value) { return readSeconds(value, job.*field); };
}

// Options the old encoder knew that change nothing in ours: A/V sync correction, its input
// cache, and the fine points of its own subtitle renderer.
bool ignored(DiscJob&, const std::string&) {
    return true;
}

// An ignored option still needs its entry here, so that its value is consumed with it and not
// taken for an input file. A setter that returns false is reported as a value that is not a
// number.
const std::map<std::string, Setter>& valueOptions() {
    static const std::map<std::string, Setter> table = {
        {"-dvd-device", text(&DiscJob::device)},
        {"-ss", seconds(&DiscJob::start)},
        {"-endpos", seconds(&DiscJob::length)},
        {"-o", text(&DiscJob::output)},
        {"-of", text(&DiscJob::muxer)},
        {"-lavfopts", options(&DiscJob::lavfOptions)},
        {"-mpegopts", options(&DiscJob::mpegOptions)},
        {"-ovc", text(&DiscJob::videoEncoder)},
        {"-oac", text(&DiscJob::audioEncoder)},
        {"-lavcopts", options(&DiscJob::lavcOptions)},
        {"-x264encopts", options(&DiscJob::x264Options)},
        {"-xvidencopts", options(&DiscJob::xvidOptions)},
        {"-faacopts", options(&DiscJob::faacOptions)},
        {"-lameopts", options(&DiscJob::lameOptions)},
        {"-ffourcc", text(&DiscJob::fourcc)},
        {"-passlogfile", text(&DiscJob::passLogFile)},
        {"-sws", text(&DiscJob::scaler)},
        {"-vf", text(&DiscJob::videoFilters)},
        {"-af", text(&DiscJob::audioFilters)},
        {"-srate", text(&DiscJob::sampleRate)},
        {"-channels", text(&DiscJob::channels)},
        {"-aspect", text(&DiscJob::aspect)},
        {"-ofps", text(&DiscJob::frameRate)},
        {"-info",
         [](DiscJob& job, const std::string& value) {
             job.tags = parseInfoTags(value);
             return true;
         }},
        {"-aid", integer(&DiscJob::audioPosition)},
        {"-sid", integer(&DiscJob::subtitlePosition)},
        {"-subpos", integer(&DiscJob::subtitleHeight)},
        {"-sub", text(&DiscJob::subtitleFile)},
        {"-subcp", text(&DiscJob::subtitleCodePage)},
        {"-font", text(&DiscJob::fontPath)},
        {"-mc", ignored},
        {"-cache", ignored},
        {"-spualign", ignored},
        {"-subwidth", ignored},
        {"-subfont-text-scale", ignored},
        {"-subfont-blur", ignored},
        {"-subfont-outline", ignored},
        {"-ffactor", ignored},
    };
    return table;
}

}  // namespace

std::optional<DiscJob> parseDiscArguments(const std::vector<std::string>& arguments, std::string& error) {
    DiscJob job;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-nosound") {
            job.noSound = true;
        } else if (argument == "-forcedsubsonly") {
            job.forcedSubtitlesOnly = true;
        } else if (argument == "-joinedsound") {
            job.joinedSound = true;
        } else if (auto found = valueOptions().find(argument); found != valueOptions().end()) {
            if (i + 1 >= arguments.size()) {
                error = "The option " + argument + " lacks its value.";
                return std::nullopt;
            }
            // The increment takes the next argument whatever it looks like, so -sid followed by -1
            // reads as -1 and not as an option. The error text below then finds the value at the
            // new i.
            if (!found->second(job, arguments[++i])) {
                error = "The option " + argument + " has a value that is not a number: " + arguments[i] + ".";
                return std::nullopt;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "The option " + argument + " is unknown.";
            return std::nullopt;
        } else if (argument.find("://") != std::string::npos) {
            if (!readTitleAddress(argument, job)) {
                error = "The title address " + argument + " is not dvd://N or dvdnav://N.";
                return std::nullopt;
            }
        } else {
            job.inputs.push_back(argument);
        }
    }
    if (job.output.empty()) {
        error = "The vector names no output file (-o).";
        return std::nullopt;
    }
    if (job.titleNumber > 0 ? (job.device.empty() || !job.inputs.empty()) : job.inputs.empty()) {
        error = job.titleNumber > 0 ? "A title needs -dvd-device, and nothing else to read."
                                    : "The vector names neither a title nor files to join.";
        return std::nullopt;
    }
    return job;
}

}  // namespace qvvideocore
