#include "SlideshowJob.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/PropertyList.h"

namespace slideshow_renderer {

namespace {

std::vector<std::string> stringsOf(const platform::Value& array) {
    std::vector<std::string> strings;
    for (const platform::Value& item : array.arrayValue())
        if (item.isString() && !item.string().empty()) strings.push_back(item.string());
    return strings;
}

}  // namespace

bool parseSizeText(const std::string& text, int& width, int& height) {
    double w = 0, h = 0;
    char close = 0;
    if (std::sscanf(text.c_str(), " {%lf ,%lf %c", &w, &h, &close) != 3 || close != '}') return false;
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return false;
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
    return true;
}

std::optional<SlideshowJob> readSlideshowJob(const std::string& path, std::string& error) {
    const std::optional<platform::Value> plist = platform::PropertyList::readFile(path);
    if (!plist || !plist->isDictionary()) {
        error = "the job file " + path + " cannot be read";
        return std::nullopt;
    }
    const platform::Value& job = *plist;
    SlideshowJob result;
    result.photos = stringsOf(job["imageSquenes"]);
    if (result.photos.empty()) {
        error = "the job names no photos";
        return std::nullopt;
    }
    result.targetPath = job["targetPath"].toString();
    if (result.targetPath.empty()) {
        error = "the job names no movie to make";
        return std::nullopt;
    }
    result.audio = stringsOf(job["audioList"]);
    for (const platform::Value& code : job["effectList"].arrayValue())
        if (code.isNumber()) result.effects.push_back(static_cast<std::int32_t>(code.toInteger()));
    if (const double seconds = job["showDuration"].toReal(); seconds > 0) result.showDuration = seconds;
    if (const double rate = job["videoFPS"].toReal(); rate > 0 && rate <= 240) result.framesPerSecond = rate;
    if (job.contains("videoSize") &&
        !parseSizeText(job["videoSize"].toString(), result.width, result.height)) {
        error = "the job's frame size \"" + job["videoSize"].toString() + "\" is no size";
        return std::nullopt;
    }
    return result;
}

}  // namespace slideshow_renderer
