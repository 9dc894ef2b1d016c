// Evaluation of proxy auto-configuration scripts on duktape.
#include <duktape.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/net/NetError.h"
#include "platform/net/ProxySettings.h"

namespace platform::net {

namespace {

// The helper functions every script may call. dnsResolve and myIpAddress come from C++.
constexpr const char* kHelpers = R"JS(
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
  host = String(host); domain = String(domain);
  return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}
function localHostOrDomainIs(host, hostdom) {
  host = String(host); hostdom = String(hostdom);
  return host === hostdom || (isPlainHostName(host) && hostdom.indexOf(host + '.') === 0);
}
function isResolvable(host) { return dnsResolve(host) !== null; }
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function __ipToNumber(text) {
  var parts = String(text).split('.');
  if (parts.length !== 4) return null;
  var n = 0;
  for (var i = 0; i < 4; i++) {
    if (!/^\d{1,3}$/.test(parts[i]) || +parts[i] > 255) return null;
    n = n * 256 + (+parts[i]);
  }
  return n;
}
function isInNet(host, pattern, mask) {
  var ip = __ipToNumber(host);
  if (ip === null) {
    var resolved = dnsResolve(host);
    if (resolved === null) return false;
    ip = __ipToNumber(resolved);
  }
  var p = __ipToNumber(pattern), m = __ipToNumber(mask);
  if (ip === null || p === null || m === null) return false;
  for (var bit = 2147483648; bit >= 1; bit /= 2) {
    var mb = Math.floor(m / bit) % 2, ib = Math.floor(ip / bit) % 2, pb = Math.floor(p / bit) % 2;
    if (mb === 1 && ib !== pb) return false;
  }
  return true;
}
function shExpMatch(text, pattern) {
  var re = String(pattern).replace(/[.+^${}()|[\]\\\/]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + re + '$').test(String(text));
}
var __days = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
var __months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
function __split(args) {
  var list = Array.prototype.slice.call(args), gmt = false;
  if (list.length && String(list[list.length - 1]).toUpperCase() === 'GMT') { gmt = true; list.pop(); }
  return { list: list, now: new Date(), gmt: gmt };
}
function __within(value, low, high) {
  return low <= high ? (value >= low && value <= high) : (value >= low || value <= high);
}
function weekdayRange() {
  var a = __split(arguments), today = a.gmt ? a.now.getUTCDay() : a.now.getDay();
  var first = __days.indexOf(String(a.list[0]).toUpperCase());
  if (first < 0) return false;
  if (a.list.length < 2) return today === first;
  var last = __days.indexOf(String(a.list[1]).toUpperCase());
  return last >= 0 && __within(today, first, last);
}
function dateRange() {
  var a = __split(arguments), d = a.now;
  var now = { day: a.gmt ? d.getUTCDate() : d.getDate(), month: a.gmt ? d.getUTCMonth() : d.getMonth(),
              year: a.gmt ? d.getUTCFullYear() : d.getFullYear() };
  function parse(list) {
    var r = {};
    for (var i = 0; i < list.length; i++) {
      var v = list[i], m = __months.indexOf(String(v).toUpperCase());
      if (m >= 0) r.month = m; else if (+v > 31) r.year = +v; else r.day = +v;
    }
    return r;
  }
  function key(r) {
    return (r.year !== undefined ? r.year : 0) * 10000 + (r.month !== undefined ? r.month : 0) * 100 +
           (r.day !== undefined ? r.day : 0);
  }
  function pick(r) {
    return { year: r.year !== undefined ? now.year : undefined,
             month: r.month !== undefined ? now.month : undefined,
             day: r.day !== undefined ? now.day : undefined };
  }
  var n = a.list.length;
  if (n === 0 || n > 6 || (n > 1 && n % 2 === 1)) return false;
  if (n === 1) { var one = parse(a.list); return key(pick(one)) === key(one); }
  var low = parse(a.list.slice(0, n / 2)), high = parse(a.list.slice(n / 2));
  var current = key(pick(low));
  if (low.year !== undefined) return current >= key(low) && current <= key(high);
  return __within(current, key(low), key(high));
}
function timeRange() {
  var a = __split(arguments), d = a.now, l = a.list;
  var now = (a.gmt ? d.getUTCHours() : d.getHours()) * 3600 +
            (a.gmt ? d.getUTCMinutes() : d.getMinutes()) * 60 +
            (a.gmt ? d.getUTCSeconds() : d.getSeconds());
  if (l.length === 1) return Math.floor(now / 3600) === +l[0];
  var low, high;
  if (l.length === 2) { low = l[0] * 3600; high = l[1] * 3600 + 3599; }
  else if (l.length === 4) { low = l[0] * 3600 + l[1] * 60; high = l[2] * 3600 + l[3] * 60 + 59; }
  else if (l.length === 6) { low = l[0] * 3600 + l[1] * 60 + +l[2]; high = l[3] * 3600 + l[4] * 60 + +l[5]; }
  else return false;
  return __within(now, low, high);
}
)JS";

// Scripts get a bounded amount of memory; a failed allocation ends the script with an error.
constexpr std::size_t kMemoryLimit = 64u << 20;

// The accounting state of one script run. The three allocator functions below get it back as their
// udata argument, and evaluate keeps it on its stack, declared before the heap's guard so that it
// still exists while duktape frees its blocks.
struct Heap {
    std::atomic<std::size_t> used{0};  // duktape's allocations, on the script's thread
};

// Puts a header of sizeof(std::max_align_t) bytes in front of the block and keeps the requested
// size in it, because duktape's free callback gets a pointer but no size. A header of that width
// leaves the returned pointer as well aligned as malloc's own.
void* limitedAlloc(void* udata, duk_size_t size) {
    auto* heap = static_cast<Heap*>(udata);
    // The limit counts requested bytes without headers. With 60 MiB in use, a request for 8 MiB is
    // refused because 68 is above 64; a request that lands exactly on the limit still passes.
    if (heap->used + size > kMemoryLimit) return nullptr;
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) return nullptr;
    *block = size;
    heap->used += size;
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

// Steps back over the header to find both the size to take off the count and the address malloc
// returned. A null pointer has no header, so it must be turned away first.
void limitedFree(void* udata, void* ptr) {
    if (!ptr) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(ptr) - sizeof(std::max_align_t));
    static_cast<Heap*>(udata)->used -= *block;
    std::free(block);
}

// Follows the contract duktape sets for this callback: a null pointer means allocate, and size
// zero means free and answer null.
void* limitedRealloc(void* udata, void* ptr, duk_size_t size) {
    if (!ptr) return limitedAlloc(udata, size);
    if (size == 0) {
        limitedFree(udata, ptr);
        return nullptr;
    }
    auto* heap = static_cast<Heap*>(udata);
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(ptr) - sizeof(std::max_align_t));
    const std::size_t old = *block;
    // Checks the growth alone, since the old bytes are already counted: growing 100 bytes to 300
    // needs room for 200 more. Testing size > old first keeps the unsigned subtraction from
    // wrapping when a block shrinks.
    if (size > old && heap->used + (size - old) > kMemoryLimit) return nullptr;
    auto* grown = static_cast<std::size_t*>(std::realloc(block, size + sizeof(std::max_align_t)));
    // When realloc fails the old block stays valid and still belongs to duktape, so its header and
    // the count must stay as they are.
    if (!grown) return nullptr;
    *grown = size;
    heap->used += size;
    heap->used -= old;
    return reinterpret_cast<char*>(grown) + sizeof(std::max_align_t);
}

// duktape calls this for errors raised outside a protected call, and it must not return, as the
// engine's state is unusable afterwards. Script errors caught by the peval and pcall calls in
// evaluate do not come here.
[[noreturn]] void fatalError(void*, const char* message) {
    std::fprintf(stderr, "proxy script engine: fatal error: %s\n", message ? message : "");
    std::abort();
}

// Gives the first IPv4 address of the host as dotted text, or nullopt when the lookup fails. The
// helpers' __ipToNumber understands four decimal parts and nothing else, so the lookup is limited
// to AF_INET. It blocks the calling thread for as long as the resolver takes.
std::optional<std::string> resolveIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return std::string(text);
}

// The script's dnsResolve. Failure must come back as null rather than undefined or an empty
// string, because isResolvable and isInNet compare the answer with === null.
duk_ret_t nativeDnsResolve(duk_context* ctx) {
    const std::string host = duk_safe_to_string(ctx, 0);
    if (auto address = resolveIPv4(host)) {
        duk_push_string(ctx, address->c_str());
    } else {
        duk_push_null(ctx);
    }
    // A duktape native function returns the number of results it left on the stack; 1 hands the
    // top value to the script, while 0 would give it undefined.
    return 1;
}

// The script's myIpAddress: the first IPv4 address in the system's interface list that is not a
// loopback one. The loopback text set at the start remains the answer if the list cannot be read
// or holds no other IPv4 address.
duk_ret_t nativeMyIpAddress(duk_context* ctx) {
    std::string result = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* item = list; item; item = item->ifa_next) {
            // An interface without an address has a null ifa_addr, so that test has to come before
            // the family is read.
            if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
            const auto* address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
            if ((ntohl(address->sin_addr.s_addr) >> 24) == 127) continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
            result = text;
            break;
        }
        ::freeifaddrs(list);
    }
    duk_push_string(ctx, result.c_str());
    return 1;
}

// Plain strings rather than engine values, so that a result can outlive the heap it came from and
// cross to the waiting thread.
struct Outcome {
    bool answered = false;
    std::string text;  // the answer, or why there is none
};

// Runs FindProxyForURL in a heap of its own.
Outcome evaluate(const std::string& script, const std::string& url, const std::string& host) {
    Heap heap;
    duk_context* ctx = duk_create_heap(limitedAlloc, limitedRealloc, limitedFree, &heap, fatalError);
    if (!ctx) return {false, "the script engine could not start"};
    // Frees the heap on each return path below. The strings that duk_safe_to_string and
    // duk_get_string give belong to the heap, but the returned Outcome copies them before this
    // destructor runs.
    struct Destroy {
        duk_context* ctx;
        ~Destroy() { duk_destroy_heap(ctx); }
    } destroy{ctx};
    // The argument count of 1 makes duktape pad or cut the call's arguments to exactly one, so
    // index 0 exists in nativeDnsResolve even if the script passes nothing.
    duk_push_c_function(ctx, nativeDnsResolve, 1);
    duk_put_global_string(ctx, "dnsResolve");
    duk_push_c_function(ctx, nativeMyIpAddress, 0);
    duk_put_global_string(ctx, "myIpAddress");
    // The helpers are loaded before the script, so a script that defines a function of the same
    // name replaces the helper. A nonzero result means the error value is on top of the stack,
    // where the answer would be.
    if (duk_peval_string(ctx, kHelpers) != 0) return {false, duk_safe_to_string(ctx, -1)};
    duk_pop(ctx);
    // Passes the length explicitly, so the script's text need not end at the first zero byte.
    if (duk_peval_lstring(ctx, script.data(), script.size()) != 0)
        return {false, duk_safe_to_string(ctx, -1)};
    duk_pop(ctx);
    // Looked up after the script has run, since running it is what defines the function. A missing
    // name leaves undefined on the stack, which the guard's heap destruction clears away.
    if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1))
        return {false, "the script has no function FindProxyForURL"};
    duk_push_string(ctx, url.c_str());
    duk_push_string(ctx, host.c_str());
    // Takes the function and its two arguments off the stack and leaves one value in their place:
    // the answer on success, the error otherwise. Both are therefore read at index -1.
    if (duk_pcall(ctx, 2) != 0) return {false, duk_safe_to_string(ctx, -1)};
    // Any other type, such as null or undefined from a script that falls off its end, counts as a
    // failure and is not converted to text.
    if (!duk_is_string(ctx, -1)) return {false, "FindProxyForURL answered no text"};
    return {true, duk_get_string(ctx, -1)};
}

}  // namespace

// Runs the script on a thread of its own, waits for the outcome up to the limit, and parses the
// text into entries in the script's order. Success carries at least one entry; other results are a
// NetworkErrorDomain error whose description gives the reason. The caller's thread is blocked
// meanwhile, including during the script's name lookups.
std::variant<std::vector<ProxyEntry>, platform::Error> proxiesFromAutoConfigurationScript(
    const std::string& script, const URL& url, double timeLimitSeconds) {
    auto fail = [](std::string text) {
        return makeError(NetworkErrorDomain, NetworkUnknown, "Proxy script failed: " + text);
    };
    if (!url.isValid()) return fail("no address");

    // duktape cannot interrupt a running script, so a script that never ends is left to run on
    // its own thread and the caller goes on without it.
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Outcome> result;  // guarded by mutex: set by the script's thread
    };
    // Owned jointly by the caller and the script's thread, so whichever finishes last frees it. A
    // late script then still has a valid place to store its result.
    auto shared = std::make_shared<Shared>();
    // Everything is captured by value: after a timeout this function returns while the thread goes
    // on, and references to its parameters would dangle.
    std::thread([shared, script, address = url.absoluteString(), host = url.host()] {
        auto result = evaluate(script, address, host);
        // The lock is taken after evaluate returns. Holding it during the run would keep the
        // waiting caller from waking up at its time limit.
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    // A limit of zero or below means five seconds, not an endless or an immediate wait.
    const auto limit = std::chrono::duration<double>(timeLimitSeconds > 0 ? timeLimitSeconds : 5.0);
    // The predicate covers a script that finishes before the wait begins, when the notification
    // has no one to wake, as well as spurious wakeups.
    if (!shared->done.wait_for(lock, limit, [&] { return shared->result.has_value(); }))
        return fail("it ran longer than allowed");
    // The wait returns with the mutex held again, so the result can be read here and below.
    if (!shared->result->answered) return fail(shared->result->text);
    auto entries = parseProxyAutoConfigurationResult(shared->result->text);
    // Reached when the parser drops every item, as for "PROXY somehost", which has no port.
    if (entries.empty()) return fail("it answered no usable proxy");
    return entries;
}

}  // namespace platform::net
