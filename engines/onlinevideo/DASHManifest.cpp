// Static DASH: each Representation is a stream, sound-only ones "audio". Segment addresses come
// from a SegmentTemplate (with a SegmentTimeline or a fixed duration), a SegmentList or a single
// BaseURL; the init segment comes first. Live (dynamic) manifests are refused.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "Analysis.h"

namespace onlinevideo {

namespace {

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    std::vector<std::unique_ptr<Element>> children;
    const Element* parent = nullptr;

    const Element* child(const std::string& wanted) const {
        for (const auto& c : children)
            if (c->name == wanted) return c.get();
        return nullptr;
    }
    std::string attribute(const std::string& key) const {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string() : found->second;
    }
};

std::string localName(const std::string& name) {
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string decodeEntities(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const auto semi = text.find(';', i);
            if (semi != std::string::npos && semi - i <= 6) {
                const std::string entity = text.substr(i + 1, semi - i - 1);
                const std::map<std::string, char> known{
                    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
                if (const auto k = known.find(entity); k != known.end()) {
                    out += k->second;
                    i = semi;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// A small XML reader for manifests: elements, attributes and text; anything malformed throws.
std::unique_ptr<Element> parseXML(const std::string& xml, const std::string& url) {
    const AnalysisError damaged("The manifest at " + url + " is damaged.");
    auto root = std::make_unique<Element>();
    Element* current = root.get();
    std::size_t pos = 0;
    int depth = 0;
    while (pos < xml.size()) {
        const auto open = xml.find('<', pos);
        if (open == std::string::npos) break;
        current->text += decodeEntities(xml.substr(pos, open - pos));
        if (xml.compare(open, 4, "<!--") == 0) {
            const auto end = xml.find("-->", open);
            if (end == std::string::npos) throw damaged;
            pos = end + 3;
            continue;
        }
        const auto close = xml.find('>', open);
        if (close == std::string::npos) throw damaged;
        std::string tag = xml.substr(open + 1, close - open - 1);
        pos = close + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        if (tag[0] == '/') {
            if (current == root.get() || localName(tag.substr(1)) != current->name) throw damaged;
            current = const_cast<Element*>(current->parent);
            --depth;
            continue;
        }
        const bool selfClosing = tag.back() == '/';
        if (selfClosing) tag.pop_back();
        auto element = std::make_unique<Element>();
        std::size_t at = tag.find_first_of(" \t\r\n");
        element->name = localName(tag.substr(0, at));
        while (at != std::string::npos && at < tag.size()) {
            at = tag.find_first_not_of(" \t\r\n", at);
            if (at == std::string::npos) break;
            const auto equals = tag.find('=', at);
            if (equals == std::string::npos || equals + 1 >= tag.size()) throw damaged;
            const char quote = tag[equals + 1];
            if (quote != '"' && quote != '\'') throw damaged;
            const auto end = tag.find(quote, equals + 2);
            if (end == std::string::npos) throw damaged;
            std::string key = tag.substr(at, equals - at);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
            element->attributes[key] = decodeEntities(tag.substr(equals + 2, end - equals - 2));
            at = end + 1;
        }
        element->parent = current;
        Element* raw = element.get();
        current->children.push_back(std::move(element));
        if (!selfClosing) {
            if (++depth > 64) throw damaged;
            current = raw;
        }
    }
    if (current != root.get()) throw damaged;
    return root;
}

// "PT1H2M3.5S" in seconds; -1 when it is not a duration.
double parseDuration(const std::string& text) {
    if (text.rfind("PT", 0) != 0 && text.rfind("P", 0) != 0) return -1;
    double seconds = 0;
    double number = 0;
    bool inTime = false;
    std::size_t i = 1;
    while (i < text.size()) {
        if (text[i] == 'T') {
            inTime = true;
            ++i;
            continue;
        }
        char* end = nullptr;
        number = std::strtod(text.c_str() + i, &end);
        if (end == text.c_str() + i || *end == '\0') return -1;
        const char unit = *end;
        if (unit == 'D' && !inTime)
            seconds += number * 86400;
        else if (unit == 'H' && inTime)
            seconds += number * 3600;
        else if (unit == 'M' && inTime)
            seconds += number * 60;
        else if (unit == 'S' && inTime)
            seconds += number;
        else
            return -1;
        i = std::size_t(end - text.c_str()) + 1;
    }
    return seconds;
}

// Fills $RepresentationID$, $Number$ (with an optional %0Nd width), $Bandwidth$ and $Time$.
std::string fillTemplate(const std::string& pattern, const std::string& id, long long number,
                         long long bandwidth, long long time) {
    std::string out;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const auto start = pattern.find('$', pos);
        if (start == std::string::npos) {
            out += pattern.substr(pos);
            break;
        }
        out += pattern.substr(pos, start - pos);
        const auto end = pattern.find('$', start + 1);
        if (end == std::string::npos) throw AnalysisError("The manifest has a damaged segment template.");
        const std::string field = pattern.substr(start + 1, end - start - 1);
        pos = end + 1;
        if (field.empty()) {
            out += '$';
            continue;
        }
        const auto percent = field.find('%');
        const std::string name = field.substr(0, percent);
        long long width = 0;
        if (percent != std::string::npos)
            width = std::strtoll(field.c_str() + percent + 1 + (field[percent + 1] == '0'), nullptr, 10);
        // No number has more digits than this; a wider field is no template a server means.
        constexpr long long kWidestNumber = 32;
        if (width > kWidestNumber) throw AnalysisError("The manifest has a damaged segment template.");
        auto number_text = [width](long long value) {
            std::string digits = std::to_string(value);
            if ((long long)digits.size() < width) digits.insert(0, std::size_t(width) - digits.size(), '0');
            return digits;
        };
        if (name == "RepresentationID")
            out += id;
        else if (name == "Number")
            out += number_text(number);
        else if (name == "Bandwidth")
            out += number_text(bandwidth);
        else if (name == "Time")
            out += number_text(time);
        else
            throw AnalysisError("The manifest has a damaged segment template.");
    }
    return out;
}

// The nearest element of that name on the way up from the Representation (Representation,
// AdaptationSet, Period).
const Element* inherited(const Element* representation, const std::string& name) {
    for (const Element* at = representation; at != nullptr; at = at->parent)
        if (const Element* found = at->child(name)) return found;
    return nullptr;
}

std::string inheritedAttribute(const Element* representation, const std::string& name) {
    for (const Element* at = representation; at != nullptr; at = at->parent) {
        const std::string value = at->attribute(name);
        if (!value.empty()) return value;
    }
    return {};
}

std::string baseURLOf(const Element* representation, const std::string& manifestURL) {
    std::vector<const Element*> chain;
    for (const Element* at = representation; at != nullptr; at = at->parent) chain.push_back(at);
    std::string base = manifestURL;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const Element* b = (*it)->child("BaseURL")) base = resolveURL(base, b->text);
    return base;
}

std::vector<std::string> segmentsOf(const Element* representation, const std::string& base, double seconds,
                                    const std::string& manifestURL) {
    const AnalysisError damaged("The manifest at " + manifestURL + " is damaged.");
    const std::string id = representation->attribute("id");
    const long long bandwidth = std::atoll(representation->attribute("bandwidth").c_str());
    std::vector<std::string> urls;
    if (const Element* segmentTemplate = inherited(representation, "SegmentTemplate")) {
        const std::string initialization = segmentTemplate->attribute("initialization");
        const std::string media = segmentTemplate->attribute("media");
        if (media.empty()) throw damaged;
        if (!initialization.empty())
            addPart(urls, resolveURL(base, fillTemplate(initialization, id, 0, bandwidth, 0)), manifestURL);
        const std::string startText = segmentTemplate->attribute("startNumber");
        long long number = startText.empty() ? 1 : std::atoll(startText.c_str());
        if (const Element* timeline = segmentTemplate->child("SegmentTimeline")) {
            long long time = 0;
            for (const auto& s : timeline->children) {
                if (s->name != "S") continue;
                if (!s->attribute("t").empty()) time = std::atoll(s->attribute("t").c_str());
                const long long d = std::atoll(s->attribute("d").c_str());
                const long long r = std::atoll(s->attribute("r").c_str());
                if (d <= 0 || r < 0) throw damaged;
                for (long long k = 0; k <= r; ++k) {
                    addPart(urls, resolveURL(base, fillTemplate(media, id, number, bandwidth, time)),
                            manifestURL);
                    if (__builtin_add_overflow(time, d, &time) || __builtin_add_overflow(number, 1, &number))
                        throw damaged;
                }
            }
        } else {
            const double duration = std::atof(segmentTemplate->attribute("duration").c_str());
            const std::string scaleText = segmentTemplate->attribute("timescale");
            const double timescale = scaleText.empty() ? 1 : std::atof(scaleText.c_str());
            if (duration <= 0 || timescale <= 0 || seconds <= 0) throw damaged;
            const double count = std::ceil(seconds / (duration / timescale) - 1e-9);
            if (!(count >= 1)) throw damaged;
            // One past the most a stream may have is enough for addPart to refuse it.
            const long long parts = (long long)std::min(count, double(DNOnlineVideoMaxURLs) + 1);
            if (double(parts) * duration >= 9e18) throw damaged;
            for (long long k = 0; k < parts; ++k) {
                const auto time = (long long)(double(k) * duration);
                addPart(urls, resolveURL(base, fillTemplate(media, id, number, bandwidth, time)),
                        manifestURL);
                if (__builtin_add_overflow(number, 1, &number)) throw damaged;
            }
        }
    } else if (const Element* list = inherited(representation, "SegmentList")) {
        if (const Element* init = list->child("Initialization"))
            addPart(urls, resolveURL(base, init->attribute("sourceURL")), manifestURL);
        for (const auto& segment : list->children)
            if (segment->name == "SegmentURL")
                addPart(urls, resolveURL(base, segment->attribute("media")), manifestURL);
    } else {
        urls.push_back(base);  // the whole stream in one file at its BaseURL
    }
    if (urls.empty()) throw damaged;
    return urls;
}

}  // namespace

Analysis analyseDASH(const std::string& url, const std::string& manifest) {
    const auto document = parseXML(manifest, url);
    const Element* mpd = document->child("MPD");
    if (mpd == nullptr) throw AnalysisError("The manifest at " + url + " is damaged.");
    if (mpd->attribute("type") == "dynamic")
        throw AnalysisError("The manifest at " + url + " is a live stream, which cannot be downloaded.");
    const double seconds = parseDuration(mpd->attribute("mediaPresentationDuration"));
    Analysis analysis;
    analysis.title = lastPathComponent(url);
    if (const auto dot = analysis.title.rfind('.'); dot != std::string::npos && dot > 0)
        analysis.title.resize(dot);
    analysis.duration = wholeSeconds(seconds);
    const Element* period = mpd->child("Period");
    if (period == nullptr) throw AnalysisError("The manifest at " + url + " is damaged.");
    const auto periods = std::count_if(mpd->children.begin(), mpd->children.end(),
                                       [](const auto& child) { return child->name == "Period"; });
    if (periods > 1)
        throw AnalysisError("The manifest at " + url +
                            " joins several programmes, which cannot be downloaded as one.");
    for (const auto& set : period->children) {
        if (set->name != "AdaptationSet") continue;
        for (const auto& representation : set->children) {
            if (representation->name != "Representation") continue;
            const std::string mime = inheritedAttribute(representation.get(), "mimeType");
            const std::string contentType = inheritedAttribute(representation.get(), "contentType");
            const bool audio = mime.rfind("audio/", 0) == 0 || contentType == "audio";
            const bool video = mime.rfind("video/", 0) == 0 || contentType == "video";
            if (!audio && !video) continue;  // subtitles and the like
            if (inherited(representation.get(), "ContentProtection") != nullptr)
                throw AnalysisError("The stream at " + url + " is encrypted and cannot be downloaded.");
            checkRoomForStream(analysis, url);
            FoundStream stream;
            stream.urls =
                segmentsOf(representation.get(), baseURLOf(representation.get(), url), seconds, url);
            std::string codecs = inheritedAttribute(representation.get(), "codecs");
            stream.codec = codecFromTag(codecs.substr(0, codecs.find(',')));
            const std::string subtype = mime.substr(mime.find('/') + 1);
            stream.container = subtype == "webm" ? "webm" : "mp4";
            const int height =
                std::max(0, std::atoi(inheritedAttribute(representation.get(), "height").c_str()));
            if (stream.codec.empty() || (video && height == 0)) {
                const Fetched head = fetch(stream.urls.front(), 0, kHeadBytes);
                const ProbeFacts facts = probeMedia(stream.urls.front(), head);
                if (stream.codec.empty()) stream.codec = audio ? facts.audioCodec : facts.videoCodec;
                stream.quality = audio ? "audio" : std::to_string(height != 0 ? height : facts.height);
            } else {
                stream.quality = audio ? "audio" : std::to_string(height);
            }
            const double bitsPerSecond = std::atof(representation->attribute("bandwidth").c_str());
            stream.size = guessedBytes(bitsPerSecond, audio ? 128000 : 1000000, std::max(seconds, 1.0));
            analysis.streams.push_back(std::move(stream));
        }
    }
    if (analysis.streams.empty()) throw AnalysisError("The manifest at " + url + " lists no streams.");
    return analysis;
}

}  // namespace onlinevideo
