// Pages: the media addresses of <video src>, <source src> and the Open Graph video tags, each
// analysed as a media file or manifest; the title from og:title or <title>, the covers from
// og:image and the video's poster.
#include <algorithm>
#include <cctype>
#include <map>

#include "Analysis.h"
#include "platform/foundation/ASCIICase.h"

namespace onlinevideo {

namespace {

// One opening tag. Tag and attribute names are stored in lower case, so lookups use lower-case
// keys; values keep their case.
struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;
};

// Replaces the few known entities in a single pass and leaves others as written. Decoded text is
// not read again, so "&amp;lt;" becomes "&lt;" and not "<".
std::string decodeEntities(const std::string& text) {
    static const std::map<std::string, std::string> known{
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"#39", "'"}, {"nbsp", " "}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const auto semi = text.find(';', i);
            // The longest known names have four letters, so a far semicolon is taken as ordinary
            // text and not as the end of an entity.
            if (semi != std::string::npos && semi - i <= 6) {
                if (const auto k = known.find(text.substr(i + 1, semi - i - 1)); k != known.end()) {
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

// Scans for "<" and reads a name and its attributes, without building a tree. Closing tags and
// comments have no name directly after the bracket, so they are dropped. Each round moves past its
// bracket, which ensures that the scan ends on malformed pages.
std::vector<Tag> tagsOf(const std::string& html) {
    std::vector<Tag> tags;
    std::size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string::npos) {
        std::size_t at = pos + 1;
        std::size_t nameEnd = at;
        while (nameEnd < html.size() && (std::isalnum((unsigned char)html[nameEnd]) || html[nameEnd] == ':'))
            ++nameEnd;
        Tag tag;
        tag.name = platform::lowercaseASCII(html.substr(at, nameEnd - at));
        at = nameEnd;
        while (at < html.size() && html[at] != '>') {
            if (std::isspace((unsigned char)html[at]) || html[at] == '/') {
                ++at;
                continue;
            }
            std::size_t keyEnd = at;
            while (keyEnd < html.size() && !std::isspace((unsigned char)html[keyEnd]) &&
                   html[keyEnd] != '=' && html[keyEnd] != '>')
                ++keyEnd;
            std::string key = platform::lowercaseASCII(html.substr(at, keyEnd - at));
            at = keyEnd;
            std::string value;
            if (at < html.size() && html[at] == '=') {
                ++at;
                if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
                    const char quote = html[at];
                    const auto end = html.find(quote, at + 1);
                    // With an unclosed quote, the tag keeps the attributes read so far and the
                    // search for the next bracket resumes from the quote.
                    if (end == std::string::npos) break;
                    value = html.substr(at + 1, end - at - 1);
                    at = end + 1;
                } else {
                    std::size_t end = at;
                    while (end < html.size() && !std::isspace((unsigned char)html[end]) && html[end] != '>')
                        ++end;
                    value = html.substr(at, end - at);
                    at = end;
                }
            }
            // The first of two attributes with the same name is kept. One without a value, such as
            // controls, is stored with an empty string.
            if (!key.empty()) tag.attributes.emplace(key, decodeEntities(value));
        }
        if (!tag.name.empty()) tags.push_back(std::move(tag));
        pos = at;
    }
    return tags;
}

std::string titleElement(const std::string& html) {
    // Lowering ASCII letters does not change the length, so positions found in this copy also fit
    // the original text, from which the title is cut.
    const std::string low = platform::lowercaseASCII(html);
    const auto open = low.find("<title");
    if (open == std::string::npos) return {};
    const auto start = low.find('>', open);
    const auto end = low.find("</title", start);
    // One test after both searches is enough: if no ">" was found, the search for the closing tag
    // starts at npos and fails too.
    if (start == std::string::npos || end == std::string::npos) return {};
    std::string title = decodeEntities(html.substr(start + 1, end - start - 1));
    const auto first = title.find_first_not_of(" \t\r\n");
    const auto last = title.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : title.substr(first, last - first + 1);
}

}  // namespace

// Gathers media addresses from the tags, analyses them in page order, and merges their streams
// into one analysis. An address that fails is passed over as long as another one gives streams.
Analysis analysePage(const std::string& url, const std::string& html) {
    std::vector<std::string> media;
    std::string ogTitle, ogImage, poster;
    auto addMedia = [&](const std::string& reference) {
        if (reference.empty()) return;
        const std::string address = resolveURL(url, reference);
        // Compared after resolving, so a relative and an absolute reference to the same file, or
        // several og:video tags for it, are analysed once.
        if (std::find(media.begin(), media.end(), address) == media.end()) media.push_back(address);
    };
    for (const Tag& tag : tagsOf(html)) {
        auto value = [&](const char* key) {
            const auto found = tag.attributes.find(key);
            return found == tag.attributes.end() ? std::string() : found->second;
        };
        if (tag.name == "video") {
            addMedia(value("src"));
            if (poster.empty()) poster = value("poster");
        } else if (tag.name == "source") {
            addMedia(value("src"));
        } else if (tag.name == "meta") {
            // Falls back on the name attribute for pages that put the Open Graph key there instead
            // of in property.
            const std::string property =
                platform::lowercaseASCII(value("property").empty() ? value("name") : value("property"));
            const std::string content = value("content");
            if (property == "og:video" || property == "og:video:url" || property == "og:video:secure_url")
                addMedia(content);
            else if (property == "og:title" && ogTitle.empty())
                ogTitle = content;
            else if (property == "og:image" && ogImage.empty())
                ogImage = content;
        }
    }
    if (media.empty()) throw AnalysisError("There is no video on the page " + url + ".");

    Analysis analysis;
    std::string lastFailure;
    for (const std::string& address : media) {
        try {
            // The first sources fill what a record can list; the others are left.
            if (analysis.streams.size() >= std::size_t(DNOnlineVideoMaxStreams)) break;
            // Pages are not allowed at this level, so a media address that leads to another page
            // fails instead of starting a chain of pages.
            Analysis found = analyseAddress(address, false);
            if (analysis.duration == 0) analysis.duration = found.duration;
            for (auto& stream : found.streams)
                if (analysis.streams.size() < std::size_t(DNOnlineVideoMaxStreams))
                    analysis.streams.push_back(std::move(stream));
        } catch (const AnalysisError& error) {
            lastFailure = error.what();  // another source of the same video may still serve
        }
    }
    // Every address failed, and the reason given is that of the last one tried.
    if (analysis.streams.empty()) throw AnalysisError(lastFailure);
    analysis.title = !ogTitle.empty() ? ogTitle : titleElement(html);
    if (analysis.title.empty()) analysis.title = lastPathComponent(media.front());
    // og:image comes first and the poster stands in for it. The second cover is filled only when
    // both exist, so the poster is not listed twice.
    const std::string first = !ogImage.empty() ? ogImage : poster;
    if (!first.empty()) analysis.cover1 = resolveURL(url, first);
    if (!poster.empty() && !ogImage.empty()) analysis.cover2 = resolveURL(url, poster);
    return analysis;
}

// Fetches the head of the address and picks the analyser by its opening bytes or content type.
// Manifests are tested before HTML, and whatever matches nothing goes to the media probe. The text
// analysers receive the whole document, the probe only the head.
Analysis analyseAddress(const std::string& url, bool allowPage) {
    const Fetched head = fetch(url, 0, kHeadBytes);
    // Skips white space and a UTF-8 byte order mark, so the prefix tests below meet the first real
    // character.
    std::size_t start = head.body.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    const std::string opening =
        start == std::string::npos ? "" : platform::lowercaseASCII(head.body.substr(start, 512));
    const std::string type = platform::lowercaseASCII(head.contentType);
    // Runs only in the branches that need the full text; a head that already holds the whole
    // document is reused without another request.
    auto whole = [&]() { return fetchDocument(url, &head); };
    if (opening.rfind("#extm3u", 0) == 0 || type.find("mpegurl") != std::string::npos)
        return analyseHLS(url, whole());
    // The MPD element is searched for and not expected first, since an XML declaration or comment
    // may precede it within the 512 bytes examined.
    if (opening.find("<mpd") != std::string::npos || type.find("dash+xml") != std::string::npos)
        return analyseDASH(url, whole());
    const bool html = type.find("html") != std::string::npos || opening.rfind("<!doctype html", 0) == 0 ||
                      opening.rfind("<html", 0) == 0;
    if (html) {
        if (!allowPage) throw AnalysisError("There is no video at " + url + ".");
        return analysePage(url, whole());
    }
    return analyseMediaFile(url, head);
}

}  // namespace onlinevideo
