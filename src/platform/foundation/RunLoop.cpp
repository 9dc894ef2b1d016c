#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Value.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include <unistd.h>

namespace platform {

namespace {

std::atomic<TimerId> nextTimerId{1};  // any thread

int toMilliseconds(double seconds, int minimum) {
    if (!(seconds > 0)) return minimum;  // also catches NaN
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= INT_MAX ? INT_MAX : std::max(minimum, static_cast<int>(ms));
}

struct TimerEntry {
    std::function<void()> fn;
    bool repeating = false;
};

class Receiver;

}  // namespace

struct RunLoop::Impl {
    explicit Impl(QThread* t);
    ~Impl() { shutdown(); }

    // Queues fn on the loop's thread; false when the loop has ended.
    bool post(std::function<void()> fn);
    void startTimer(TimerId id, int ms);
    void killTimer(TimerId id);
    void fire(int qtTimer);
    void shutdown();

    QThread* thread;  // fixed at construction
    std::mutex mutex;
    Receiver* receiver = nullptr;                           // guarded by mutex
    std::map<TimerId, std::shared_ptr<TimerEntry>> timers;  // guarded by mutex
    // Used only on the loop's thread.
    std::unordered_map<int, TimerId> idOfQtTimer;
    std::unordered_map<TimerId, int> qtTimerOfId;
};

namespace {

class Receiver : public QObject {
public:
    explicit Receiver(RunLoop::Impl* impl) : impl_(impl) {}
    void detach() { impl_ = nullptr; }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (auto* impl = impl_.load()) impl->fire(event->timerId());
    }

private:
    std::atomic<RunLoop::Impl*> impl_;
};

// Owns a worker thread's loop; ends it on that thread when the thread exits.
struct ThreadLoop {
    std::optional<RunLoop> loop;
    std::shared_ptr<RunLoop::Impl> impl;
    ~ThreadLoop() {
        if (impl) impl->shutdown();
    }
};

QThread* mainQThread() {
    if (auto* app = QCoreApplication::instance()) return app->thread();
    return ::gettid() == ::getpid() ? QThread::currentThread() : nullptr;
}

}  // namespace

struct VirtualClock::State {
    struct Timer {
        double due = 0;
        double interval = 0;
        std::uint64_t order = 0;  // scheduling order, for timers due at the same moment
        std::shared_ptr<TimerEntry> entry;
    };
    mutable std::mutex mutex;
    double now = 0;                   // guarded by mutex
    std::uint64_t nextOrder = 0;      // guarded by mutex
    std::map<TimerId, Timer> timers;  // guarded by mutex
};

namespace {

class SteadyClock : public Clock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

std::mutex installedMutex;
VirtualClock* installedClock = nullptr;               // guarded by installedMutex
std::shared_ptr<VirtualClock::State> installedState;  // guarded by installedMutex

std::shared_ptr<VirtualClock::State> virtualState() {
    std::lock_guard lock(installedMutex);
    return installedState;
}

// A repeating timer never spins in place, in virtual time as in real time.
constexpr double kMinimumInterval = 0.001;

}  // namespace

RunLoop::Impl::Impl(QThread* t) : thread(t) {
    if (!thread) return;
    if (thread == QThread::currentThread()) {
        // A thread not started by Qt gets its event dispatcher from its first event loop.
        { QEventLoop ensureDispatcher; }
        receiver = new Receiver(this);
    } else {
        receiver = new Receiver(this);
        receiver->moveToThread(thread);
    }
}

bool RunLoop::Impl::post(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    if (!receiver) return false;
    return QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
}

void RunLoop::Impl::startTimer(TimerId id, int ms) {
    {
        std::lock_guard lock(mutex);
        if (!receiver || !timers.count(id)) return;  // cancelled before it could start
    }
    const int qtTimer = receiver->startTimer(ms, Qt::PreciseTimer);
    if (qtTimer == 0) {
        std::shared_ptr<TimerEntry> dropped;  // released outside the lock
        std::lock_guard lock(mutex);
        if (auto it = timers.find(id); it != timers.end()) {
            dropped = std::move(it->second);
            timers.erase(it);
        }
        return;
    }
    idOfQtTimer[qtTimer] = id;
    qtTimerOfId[id] = qtTimer;
}

void RunLoop::Impl::killTimer(TimerId id) {
    auto it = qtTimerOfId.find(id);
    if (it == qtTimerOfId.end()) return;
    if (receiver) receiver->killTimer(it->second);
    idOfQtTimer.erase(it->second);
    qtTimerOfId.erase(it);
}

void RunLoop::Impl::fire(int qtTimer) {
    auto found = idOfQtTimer.find(qtTimer);
    if (found == idOfQtTimer.end()) return;
    const TimerId id = found->second;
    std::shared_ptr<TimerEntry> entry;
    {
        std::lock_guard lock(mutex);
        auto it = timers.find(id);
        if (it != timers.end()) {
            entry = it->second;
            if (!entry->repeating) timers.erase(it);
        }
    }
    if (!entry || !entry->repeating) killTimer(id);
    if (entry) entry->fn();
}

void RunLoop::Impl::shutdown() {
    // The timers' functions and the queued work are destroyed only after the lock is released:
    // their destructors may cancel or start timers on this loop (a request ending its status
    // timer), which takes the lock again. By then the loop refuses new work.
    Receiver* old = nullptr;
    std::map<TimerId, std::shared_ptr<TimerEntry>> dropped;
    {
        std::lock_guard lock(mutex);
        std::swap(old, receiver);
        dropped.swap(timers);
    }
    idOfQtTimer.clear();
    qtTimerOfId.clear();
    // Deleting the receiver also drops the work still queued for it.
    if (old && old->thread() == QThread::currentThread())
        delete old;
    else if (old) {
        old->detach();
        old->deleteLater();
    }
    dropped.clear();
}

RunLoop::RunLoop(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

RunLoop& RunLoop::main() {
    // Never destroyed: other threads may still post to it while the process exits.
    static RunLoop* loop = new RunLoop(std::make_shared<Impl>(mainQThread()));
    return *loop;
}

RunLoop& RunLoop::current() {
    if (isMainThread()) return main();
    thread_local ThreadLoop holder;
    if (!holder.loop) {
        holder.impl = std::make_shared<Impl>(QThread::currentThread());
        holder.loop.emplace(holder.impl);
    }
    return *holder.loop;
}

bool RunLoop::isMainThread() {
    if (auto* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
    return ::gettid() == ::getpid();
}

const Clock& RunLoop::clock() {
    static SteadyClock steady;
    std::lock_guard lock(installedMutex);
    if (installedClock) return *installedClock;
    return steady;
}

VirtualClock::VirtualClock() : state_(std::make_shared<State>()) {
    std::lock_guard lock(installedMutex);
    if (installedClock) throw std::logic_error("a virtual clock is already installed");
    installedClock = this;
    installedState = state_;
}

VirtualClock::~VirtualClock() {
    {
        std::lock_guard lock(installedMutex);
        installedClock = nullptr;
        installedState.reset();
    }
    std::map<TimerId, State::Timer> dropped;
    {
        std::lock_guard lock(state_->mutex);
        dropped.swap(state_->timers);
    }
    // The timers' functions (and what they hold) go away here, outside the lock.
}

double VirtualClock::now() const {
    std::lock_guard lock(state_->mutex);
    return state_->now;
}

std::size_t VirtualClock::pendingTimers() const {
    std::lock_guard lock(state_->mutex);
    return state_->timers.size();
}

void VirtualClock::advance(double seconds) {
    RunLoop& main = RunLoop::main();
    auto runQueued = [&main] {
        // Work queued with perform() counts as due now, before any timer.
        if (!main.isCurrent()) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    };
    double target;
    {
        std::lock_guard lock(state_->mutex);
        target = state_->now + (seconds > 0 ? seconds : 0);
    }
    for (;;) {
        runQueued();
        std::shared_ptr<TimerEntry> entry;
        {
            std::lock_guard lock(state_->mutex);
            auto next = state_->timers.end();
            for (auto it = state_->timers.begin(); it != state_->timers.end(); ++it) {
                if (it->second.due > target) continue;
                if (next == state_->timers.end() || it->second.due < next->second.due ||
                    (it->second.due == next->second.due && it->second.order < next->second.order))
                    next = it;
            }
            if (next == state_->timers.end()) break;
            state_->now = std::max(state_->now, next->second.due);
            entry = next->second.entry;
            if (entry->repeating) {
                next->second.due += std::max(next->second.interval, kMinimumInterval);
                next->second.order = state_->nextOrder++;
            } else {
                state_->timers.erase(next);
            }
        }
        entry->fn();
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->now = std::max(state_->now, target);
    }
    runQueued();
}

bool RunLoop::isCurrent() const {
    return impl_->thread && impl_->thread == QThread::currentThread();
}

void RunLoop::perform(std::function<void()> fn) {
    if (fn) impl_->post(std::move(fn));
}

void RunLoop::performAndWait(std::function<void()> fn) {
    if (!fn) return;
    if (isCurrent()) {
        fn();
        return;
    }
    // If the loop ends without running the work, the promise is destroyed unfulfilled and the
    // wait below ends with broken_promise instead of hanging.
    auto done = std::make_shared<std::promise<void>>();
    auto result = done->get_future();
    const bool posted = impl_->post([fn = std::move(fn), done] {
        try {
            fn();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    done.reset();  // the queued work must hold the only reference
    if (!posted) return;
    try {
        result.get();
    } catch (const std::future_error& e) {
        if (e.code() != std::future_errc::broken_promise) throw;
    }
}

TimerId RunLoop::addTimer(double seconds, bool repeating, std::function<void()> fn) {
    if (!fn) return 0;
    const TimerId id = nextTimerId++;
    if (impl_ == main().impl_) {
        if (auto state = virtualState()) {
            const double delay = seconds > 0 ? seconds : 0;
            std::lock_guard lock(state->mutex);
            VirtualClock::State::Timer timer;
            timer.due = state->now + (repeating ? std::max(delay, kMinimumInterval) : delay);
            timer.interval = delay;
            timer.order = state->nextOrder++;
            timer.entry = std::make_shared<TimerEntry>(TimerEntry{std::move(fn), repeating});
            state->timers.emplace(id, std::move(timer));
            return id;
        }
    }
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->receiver) return 0;
        impl_->timers[id] = std::make_shared<TimerEntry>(TimerEntry{std::move(fn), repeating});
    }
    // A zero repeat interval would spin the loop.
    const int ms = toMilliseconds(seconds, repeating ? 1 : 0);
    if (isCurrent()) {
        impl_->startTimer(id, ms);
    } else {
        std::weak_ptr<Impl> weak = impl_;
        impl_->post([weak, id, ms] {
            if (auto impl = weak.lock()) impl->startTimer(id, ms);
        });
    }
    return id;
}

TimerId RunLoop::performAfterDelay(double seconds, std::function<void()> fn) {
    return addTimer(seconds, false, std::move(fn));
}

TimerId RunLoop::scheduleRepeatingTimer(double interval, std::function<void()> fn) {
    return addTimer(interval, true, std::move(fn));
}

void RunLoop::cancel(TimerId timer) {
    if (timer == 0) return;
    if (auto state = virtualState()) {
        std::shared_ptr<TimerEntry> dropped;  // released outside the lock
        std::lock_guard lock(state->mutex);
        auto it = state->timers.find(timer);
        if (it != state->timers.end()) {
            dropped = it->second.entry;
            state->timers.erase(it);
            return;
        }
    }
    std::shared_ptr<TimerEntry> dropped;  // released outside the lock, like the one above
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->timers.find(timer);
        if (it == impl_->timers.end()) return;
        dropped = std::move(it->second);
        impl_->timers.erase(it);
    }
    if (isCurrent()) {
        impl_->killTimer(timer);
    } else {
        std::weak_ptr<Impl> weak = impl_;
        impl_->post([weak, timer] {
            if (auto impl = weak.lock()) impl->killTimer(timer);
        });
    }
}

namespace {

// Processes the calling thread's events until the deadline passes or the predicate holds.
bool spin(QDeadlineTimer deadline, const std::function<bool()>* predicate) {
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    bool first = true;
    for (;;) {
        if (predicate && (*predicate)()) return true;
        if (!first && deadline.hasExpired()) return false;
        if (!wake.isActive()) {
            // With a predicate, wake often: what it tests may be changed by another thread
            // without any event arriving here.
            const qint64 remaining = std::max<qint64>(1, deadline.remainingTime());
            wake.start(static_cast<int>(predicate ? std::min<qint64>(5, remaining)
                                                  : std::min<qint64>(INT_MAX, remaining)));
        }
        loop.processEvents(first ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
        first = false;
    }
}

}  // namespace

void RunLoop::runUntil(const Date& date) {
    const std::chrono::duration<double> now = std::chrono::system_clock::now().time_since_epoch();
    runFor(date.secondsSince1970 - now.count());
}

void RunLoop::runFor(double seconds) {
    if (impl_ == main().impl_ && isCurrent()) {
        VirtualClock* clock = nullptr;
        {
            std::lock_guard lock(installedMutex);
            clock = installedClock;
        }
        if (clock) {
            QCoreApplication::processEvents();
            clock->advance(seconds);
            return;
        }
    }
    const qint64 ms = seconds > 0 ? static_cast<qint64>(std::ceil(seconds * 1000.0)) : 0;
    spin(QDeadlineTimer(ms, Qt::PreciseTimer), nullptr);
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    if (!predicate) return false;
    const qint64 ms = timeoutSeconds > 0 ? static_cast<qint64>(std::ceil(timeoutSeconds * 1000.0)) : 0;
    return spin(QDeadlineTimer(ms, Qt::PreciseTimer), &predicate);
}

}  // namespace platform
