// Choosing the proxy of a request: its own settings, else the system settings, which may name a
// proxy auto-configuration script that is fetched (from a file or over HTTP) and run.
#include "Utilities/Utilities.h"
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"
#include "http/NXStringEncoding.h"
#include "platform/foundation/UTF8Text.h"
#include "platform/net/ProxySettings.h"

namespace {

constexpr std::size_t kScriptPiece = 16384;
// A proxy script is a small program; a larger file is not read to the end.
constexpr std::size_t kMaximumScriptBytes = 4u << 20;

}  // namespace

// Takes the finish and failure reports of a script request back to the request it serves.
class NXHTTPRequestScriptReceiver final : public NXHTTPRequestDelegate {
public:
    explicit NXHTTPRequestScriptReceiver(const NXHTTPRequestPtr& parent)
        : NXHTTPReceiver({"finishedDownloadingPACFile:"}), parent_(parent) {}
    void requestSelector(const NXSelector&, const NXHTTPRequestPtr& request) override {
        // Finish and failure both end here, so the selector is ignored and
        // finishedDownloadingPACFile looks at the error itself.
        if (auto parent = parent_.lock()) parent->finishedDownloadingPACFile(request);
    }

private:
    // Held weakly because the parent owns this receiver and the script request; a strong pointer
    // back would keep all of them alive in a cycle.
    std::weak_ptr<NXHTTPRequest> parent_;
};

// True means the request can go on with the proxy settings it now has. False means the caller must
// stop: either the request has failed, or a script is being fetched and fetchPACFile sees to it
// that startRequest is called.
bool NXHTTPRequest::configureProxies() {
    // A script request goes out without any lookup. Otherwise fetching the script would first ask
    // for the script, without end.
    if (isPACFileRequest_ || !proxyHost().empty() || proxyPort_ != 0) return true;
    if (PACurl().isValid()) {
        fetchPACFile();
        return false;
    }
    const auto settings = platform::net::SystemProxySettings::current();
    const auto proxies = platform::net::proxiesForURL(url_, &settings);
    if (proxies && !proxies->empty() && proxies->front().autoConfigurationURL) {
        setPACurl(*proxies->front().autoConfigurationURL);
        fetchPACFile();
        return false;
    }
    if (!proxies) {
        readStream_.reset();
        failWithCode(NXInternalErrorWhileBuildingRequestType,
                     "Unable to obtain information on proxy servers needed for request");
        return false;
    }
    if (!proxies->empty()) {
        const auto& first = proxies->front();
        setProxyHost(first.host);
        setProxyPort(first.port);
        setProxyType(first.type);
    }
    return true;
}

// A script that cannot be fetched or run does not fail the request: startRequest follows all the
// same, with the proxy fields left as they were.
void NXHTTPRequest::fetchPACFile() {
    const platform::net::URL script = PACurl();
    if (script.isFileURL()) {
        PACFileReadStream_ = platform::net::InputStream::inputStreamWithFileAtPath(script.path());
        PACFileReadStream_->open();
        std::weak_ptr<NXHTTPRequest> weak = shared_from_this();
        platform::RunLoop& loop = platform::RunLoop::current();
        PACFileReadStream_->scheduleInRunLoop(loop, [weak](platform::net::StreamEvent event) {
            if (auto self = weak.lock()) self->handlePACStreamEvent(event);
        });
        // A file that delivers neither data nor an end would hold the request forever, so the read
        // gets the request's own time limit.
        PACReadTimer_ = loop.performAfterDelay(timeOutSeconds_, [weak] {
            if (auto self = weak.lock()) self->timeOutPACRead();
        });
        return;
    }
    const std::string scheme = DNLowercaseASCII(script.scheme());
    if (scheme != "http" && scheme != "https") {
        startRequest();
        return;
    }
    auto scriptRequest = requestWithURL(script);
    scriptRequest->setIsPACFileRequest(true);
    scriptRequest->setTimeOutSeconds(timeOutSeconds_);
    // A synchronous caller is waiting on this thread, so the script is fetched and run in place
    // and no receiver is needed.
    if (isSynchronous_) {
        scriptRequest->startSynchronous();
        if (!scriptRequest->error()) runPACScript(scriptRequest->responseString());
        startRequest();
        return;
    }
    PACFileRequest_ = scriptRequest;
    PACFileRequestReceiver_ = std::make_shared<NXHTTPRequestScriptReceiver>(shared_from_this());
    scriptRequest->setDelegate(PACFileRequestReceiver_);
    scriptRequest->setDidFinishSelector("finishedDownloadingPACFile:");
    scriptRequest->setDidFailSelector("finishedDownloadingPACFile:");
    scriptRequest->startAsynchronous();
    // This request holds a place in the shared queue while it waits: the script needs another.
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.connectionsLock);
    // The limit is raised by one for the script request only; finishedDownloadingPACFile lowers it
    // again, and the two changes must stay paired.
    state.sharedQueue.setMaxConcurrentOperationCount(state.sharedQueue.maxConcurrentOperationCount() + 1);
}

void NXHTTPRequest::handlePACStreamEvent(platform::net::StreamEvent event) {
    std::lock_guard lock(cancelledLock_);
    // The stream is reset once the read has ended, so a late event or timer stops here and
    // startRequest is not called twice.
    if (!PACFileReadStream_) return;
    if (event == platform::net::StreamEventHasBytesAvailable) {
        if (!PACFileData_) PACFileData_ = platform::Data{};
        std::vector<std::uint8_t> piece(kScriptPiece);
        const long count = PACFileReadStream_->read(piece.data(), piece.size());
        if (count > 0) PACFileData_->insert(PACFileData_->end(), piece.begin(), piece.begin() + count);
        // The size is checked after each piece, so at most one piece of 16384 bytes is held beyond
        // the limit. Past it the read is treated as an error: the script is not run and the
        // request starts without it.
        if (PACFileData_->size() <= kMaximumScriptBytes) return;
        event = platform::net::StreamEventErrorOccurred;
    }
    if (event != platform::net::StreamEventErrorOccurred && event != platform::net::StreamEventEndEncountered)
        return;
    if (PACReadTimer_ != 0) platform::RunLoop::current().cancel(PACReadTimer_);
    PACReadTimer_ = 0;
    PACFileReadStream_->removeFromRunLoop();
    PACFileReadStream_->close();
    PACFileReadStream_.reset();
    if (event == platform::net::StreamEventEndEncountered) {
        const platform::Data data = PACFileData_.value_or(platform::Data{});
        const std::string text(data.begin(), data.end());
        // Bytes that are not valid UTF-8 are read as Latin-1, where every byte is a character, so
        // the conversion cannot fail.
        runPACScript(platform::isValidUTF8(text) ? text : NXLatin1ToUTF8(text));
    }
    PACFileData_.reset();
    startRequest();
}

void NXHTTPRequest::timeOutPACRead() {
    // The timer has fired, so its number is cleared first and the shared ending below does not try
    // to cancel it.
    PACReadTimer_ = 0;
    handlePACStreamEvent(platform::net::StreamEventErrorOccurred);
}

void NXHTTPRequest::runPACScript(const std::optional<std::string>& script) {
    if (!script) return;
    const auto result = platform::net::proxiesFromAutoConfigurationScript(*script, url_);
    const auto* proxies = std::get_if<std::vector<platform::net::ProxyEntry>>(&result);
    // A script that fails or names no proxy changes nothing. Of several entries only the first is
    // used; the others are not kept as a fallback.
    if (!proxies || proxies->empty()) return;
    const auto& first = proxies->front();
    setProxyHost(first.host);
    setProxyPort(first.port);
    setProxyType(first.type);
}

void NXHTTPRequest::finishedDownloadingPACFile(const NXHTTPRequestPtr& scriptRequest) {
    std::lock_guard lock(cancelledLock_);
    if (!scriptRequest->error()) runPACScript(scriptRequest->responseString());
    {
        auto& state = NXHTTPRequestClassState();
        std::lock_guard connections(state.connectionsLock);
        state.sharedQueue.setMaxConcurrentOperationCount(state.sharedQueue.maxConcurrentOperationCount() - 1);
    }
    PACFileRequest_.reset();
    PACFileRequestReceiver_.reset();
    startRequest();
}
