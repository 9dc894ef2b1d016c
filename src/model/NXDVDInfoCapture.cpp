/*
 * Turns a DVD node into a job on the queue and ends each job with a picture for that node. The job
 * copies the services, runs the chain of lookup steps on the calling thread, and passes the result
 * to the main run loop, where the node is changed. A step that fails gives a null cover, which
 * leads to the placeholder, so callers get no error back. The services are the only state that is
 * replaced while jobs run; they are read and written under the lock.
 */
#include "model/NXDVDInfoCapture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Utilities/DNLogger.h"
#include "Utilities/Image/UtilitiesImage.h"
#include "model/DNDVDNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/TemporaryFiles.h"
#include "platform/foundation/UTF8Text.h"
#include "platform/net/URL.h"
#include "platform/net/URLFetch.h"

namespace {

using GetAMGUrlProc = int (*)(const char* identifier, const char* extra, char* address);
using GetAMGMovieInfoProc = int (*)(const char* pagePath, const char* temporaryFolder, char* record);

// Neither library call takes a buffer size, so these sizes are an agreement with the library and
// must not be made smaller than what it writes.
constexpr std::size_t addressBufferSize = 1024;
constexpr std::size_t recordBufferSize = 8904;
// The cover address is read as zero-terminated text starting at this byte of the record.
constexpr std::size_t coverAddressOffset = 1152;
// Counted in bytes, not characters.
constexpr std::size_t identifierLimit = 31;

// The length of the UTF-8 sequence that the lead byte starts; 0 for a byte that cannot lead.
std::size_t sequenceLength(unsigned char lead) {
    // Bytes 0x80 to 0xC1 either continue a character or would start an overlong form, and those
    // above 0xF4 would pass the last Unicode code point; both give 0.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// At most `limit` bytes of valid UTF-8 text, never ending inside a character.
std::string cutUTF8(const std::string& text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        // A length of at least 1 keeps the loop moving on a byte that cannot lead. With a limit of
        // 31, 30 ASCII bytes followed by a two-byte character give 30 bytes, because 30 + 2 passes
        // the limit.
        std::size_t length = std::max<std::size_t>(1, sequenceLength(static_cast<unsigned char>(text[end])));
        if (end + length > limit) break;
        end += length;
    }
    return text.substr(0, end);
}

// Escapes what may not stand in an address as it is (bytes outside ASCII, blanks, controls and a
// few delimiters) and leaves everything else, '%' included, so an address that is already
// escaped stays the same.
std::string escapeAddress(const std::string& address) {
    static const char* const unsafe = " \"<>\\^`{|}";
    std::string escaped;
    for (unsigned char c : address) {
        // strchr also finds the terminating zero of the list, but a zero byte has already matched
        // as a control.
        if (c >= 0x80 || c < 0x20 || c == 0x7F || std::strchr(unsafe, c)) {
            static const char* const digits = "0123456789ABCDEF";
            escaped += '%';
            // High half first: a blank, 0x20, becomes %20 and the byte 0xE9 becomes %E9.
            escaped += digits[c >> 4];
            escaped += digits[c & 0x0F];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

// A private folder for the page and the library's own files, removed with everything in it.
struct TemporaryFolder {
    std::string path = platform::makeUniqueTemporaryFolder("quillora_");
    ~TemporaryFolder() {
        // An empty path means that no folder was made, so there is nothing to remove.
        if (!path.empty()) platform::FileManager::removeItem(path);
    }
};

// Runs the steps in order, each needing the result of the one before, and returns null at the
// first that gives nothing. It does not touch the node beyond reading its source, so it can run
// off the main thread.
std::shared_ptr<DNImage> lookUpCover(const NXDVDInfoCapture::Services& services, const DNDVDNode& node) {
    auto source = node.sourceInfo();
    if (!source || source->sourceType() != NXDVDSourceTypeDisc) return nullptr;

    // The functions looked up below come from this object, so it has to stay in scope until the
    // last of them has been called.
    platform::DynamicLibrary library(services.lookupLibraryPath);
    if (!library.isOpen()) return nullptr;

    std::string output;
    platform::Task::run(services.identifierToolPath, {source->path()}, &output);
    // cutUTF8 counts on valid sequences, so other output ends the lookup here.
    if (!platform::isValidUTF8(output)) return nullptr;
    std::string identifier = cutUTF8(output, identifierLimit);
    DNLog("Get DVDID Sucessfully...");

    auto getURL = library.function<GetAMGUrlProc>("GetAMGUrl");
    if (!getURL) return nullptr;
    std::vector<char> address(addressBufferSize, '\0');
    // A zero result means failure, here and for getInfo below.
    if (!getURL(identifier.c_str(), "", address.data())) return nullptr;
    // Ends the text inside the buffer even if the library filled it to the last byte.
    address.back() = '\0';
    if (!services.fetch) return nullptr;
    auto page = services.fetch(escapeAddress(address.data()));
    if (!page || page->empty()) return nullptr;

    // Lives until the function returns, so the folder is removed on the failing paths as well as
    // after the cover fetch.
    TemporaryFolder folder;
    if (folder.path.empty()) return nullptr;
    std::string pagePath = platform::FileManager::appendingPathComponent(folder.path, "quillora_html_file");
    // The library takes the page as a file path, not as bytes, hence the detour over the disk.
    if (!platform::FileManager::writeAtomically(pagePath, *page)) return nullptr;

    auto getInfo = library.function<GetAMGMovieInfoProc>("GetAMGMovieInfo");
    if (!getInfo) return nullptr;
    std::vector<char> record(recordBufferSize, '\0');
    if (!getInfo(pagePath.c_str(), folder.path.c_str(), record.data())) return nullptr;
    record.back() = '\0';
    std::string coverAddress = record.data() + coverAddressOffset;
    DNLog("Movie Cover Image URL: %s", coverAddress.c_str());

    auto cover = services.fetch(coverAddress);
    if (!cover || cover->empty() || !services.imageWithData) return nullptr;
    return services.imageWithData(*cover);
}

}  // namespace

NXDVDInfoCapture& NXDVDInfoCapture::DVDInfoCapture() {
    // A local static is initialised once, even when several threads make the first call together.
    static NXDVDInfoCapture shared;
    return shared;
}

NXDVDInfoCapture::NXDVDInfoCapture() {
    std::string tools = platform::Bundle::main().frameworksPath();
    services_.identifierToolPath = platform::FileManager::appendingPathComponent(tools, "QVDVDID");
    services_.lookupLibraryPath = platform::FileManager::appendingPathComponent(tools, "libMovieInfo.so");
    // Text that does not parse as an address and a fetch that fails are logged apart, but both
    // return nothing and look the same to the job.
    services_.fetch = [](const std::string& address) -> std::optional<platform::Data> {
        const auto url = platform::net::URL::URLWithString(address);
        if (!url) {
            DNLog("Fetch %s failed: not an address", address.c_str());
            return std::nullopt;
        }
        platform::Error error;
        auto body = platform::net::fetchURLContents(*url, {}, &error);
        if (!body) DNLog("Fetch %s failed: %s", address.c_str(), error.localizedDescription().c_str());
        return body;
    };
    services_.imageWithData = [](const platform::Data& data) -> std::shared_ptr<DNImage> {
        platform::Image image = platform::Image::fromData(data);
        // Data that does not decode becomes null, which the job treats as a missing cover.
        if (!image.isValid()) return nullptr;
        return std::make_shared<DNImage>(image, image.size());
    };
    services_.placeholderImage = [] { return DNCreatePlaceholderImage(300, 200); };
    // No cover is being drawn while the application is taken down.
    taskQueue_.finishBeforeApplicationEnds();
}

NXDVDInfoCapture::Services NXDVDInfoCapture::services() const {
    std::lock_guard guard(lock_);
    // Returns a copy made under the lock, so a job keeps one consistent set while setServices
    // replaces the stored one.
    return services_;
}

void NXDVDInfoCapture::setServices(Services services) {
    std::lock_guard guard(lock_);
    services_ = std::move(services);
}

void NXDVDInfoCapture::captureDVDCoverForNode(const std::shared_ptr<DNDVDNode>& node) {
    if (!node) return;
    // The operation holds the node by shared pointer but this object by bare pointer, so the
    // instance must outlive its queued jobs.
    taskQueue_.addOperation([this, node] { doCaptureDVDCoverForNode(node); });
}

void NXDVDInfoCapture::doCaptureDVDCoverForNode(const std::shared_ptr<DNDVDNode>& node) {
    if (!node) return;
    const Services services = this->services();
    DNLog("Start to Get DVD Cover Image...");
    std::shared_ptr<DNImage> cover = lookUpCover(services, *node);
    if (cover) {
        // The captured shared pointers keep node and picture alive until the main loop gets to
        // them.
        platform::RunLoop::main().perform([node, cover] {
            node->setThumbnail(cover);
            node->setDvdCover(true);
        });
        DNLog("Get DVD Cover Image OK ...");
        return;
    }
    // Without a placeholder function the node's thumbnail is set to null.
    std::shared_ptr<DNImage> placeholder = services.placeholderImage ? services.placeholderImage() : nullptr;
    platform::RunLoop::main().perform([node, placeholder] {
        node->setThumbnail(placeholder);
        node->setDvdCover(false);
    });
    DNLog("Get DVD Cover Image Failed ...");
}
