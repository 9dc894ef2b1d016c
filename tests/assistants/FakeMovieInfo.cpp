// A stand-in for the cover-art lookup library. GetAMGUrl answers a page address made from the
// identifier, on the site that FakeMovieInfoSetSite chose ("http://127.0.0.1" until then);
// GetAMGMovieInfo reads the saved page, whose text is "cover:" followed by the cover address. It
// remembers what it was given, for the tests to read while they keep it loaded.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {
std::string lastIdentifier;
std::string lastPagePath;
std::string lastFolder;
bool pageExisted = false;
std::string site = "http://127.0.0.1";
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int GetAMGUrl(const char* identifier, const char* extra,
                                                     char* address) {
    lastIdentifier = identifier;
    if (extra && *extra) return 0;
    // Already escaped in part: the '%' must survive, the blank and the accent must be escaped.
    std::string page = site + "/film page/caf\xc3\xa9?id=" + lastIdentifier + "&q=%41";
    std::strncpy(address, page.c_str(), 1023);
    return 1;
}

__attribute__((visibility("default"))) int GetAMGMovieInfo(const char* pagePath, const char* folder,
                                                           char* record) {
    lastPagePath = pagePath;
    lastFolder = folder;
    std::ifstream page(pagePath, std::ios::binary);
    pageExisted = page.good();
    std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    if (text.rfind("cover:", 0) != 0) return 0;
    std::strncpy(record + 1152, text.c_str() + 6, 8904 - 1152 - 1);
    return 1;
}

__attribute__((visibility("default"))) void FakeMovieInfoSetSite(const char* address) {
    site = address;
}
__attribute__((visibility("default"))) const char* FakeMovieInfoIdentifier() {
    return lastIdentifier.c_str();
}
__attribute__((visibility("default"))) const char* FakeMovieInfoPagePath() {
    return lastPagePath.c_str();
}
__attribute__((visibility("default"))) const char* FakeMovieInfoFolder() {
    return lastFolder.c_str();
}
__attribute__((visibility("default"))) int FakeMovieInfoPageExisted() {
    return pageExisted ? 1 : 0;
}

}  // extern "C"
