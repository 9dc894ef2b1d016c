#include "platform/kit/InstanceChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include "platform/foundation/StandardFolders.h"

namespace platform {

namespace {

// A list is its number of paths, then each path as its length and its bytes (lengths are 32-bit
// big-endian), so any name travels whole. The running copy answers each list with one byte.
constexpr char kTaken = '\x06';
constexpr quint32 kMostPaths = 1u << 16;
constexpr quint32 kLongestPath = 1u << 16;
constexpr int kAnswerTimeoutMs = 5000;

void appendNumber(QByteArray& out, quint32 n) {
    char bytes[4];
    qToBigEndian(n, bytes);
    out.append(bytes, 4);
}

QByteArray encodeList(const std::vector<std::string>& files) {
    QByteArray out;
    appendNumber(out, static_cast<quint32>(files.size()));
    for (const std::string& file : files) {
        appendNumber(out, static_cast<quint32>(file.size()));
        out.append(file.data(), static_cast<qsizetype>(file.size()));
    }
    return out;
}

bool readNumber(const QByteArray& in, qsizetype& at, quint32& n) {
    if (in.size() - at < 4) return false;
    n = qFromBigEndian<quint32>(in.constData() + at);
    at += 4;
    return true;
}

enum class Parse { Incomplete, Complete, Malformed };

// Takes the first whole list off `buffer`.
Parse takeList(QByteArray& buffer, std::vector<std::string>& files) {
    qsizetype at = 0;
    quint32 count = 0;
    if (!readNumber(buffer, at, count)) return Parse::Incomplete;
    if (count > kMostPaths) return Parse::Malformed;
    std::vector<std::string> list;
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!readNumber(buffer, at, length)) return Parse::Incomplete;
        if (length > kLongestPath) return Parse::Malformed;
        if (buffer.size() - at < static_cast<qsizetype>(length)) return Parse::Incomplete;
        list.emplace_back(buffer.constData() + at, length);
        at += length;
        // No path holds a NUL; one would cut the name short where the system reads it.
        if (list.back().find('\0') != std::string::npos) return Parse::Malformed;
    }
    buffer.remove(0, at);
    files = std::move(list);
    return Parse::Complete;
}

enum class Reply { NoOne, Taken, Unanswered };

Reply handOver(const std::string& socketPath, const std::vector<std::string>& files) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(kAnswerTimeoutMs)) return Reply::NoOne;
    socket.write(encodeList(files));
    socket.flush();
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return Reply::Unanswered;
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken ? Reply::Taken : Reply::Unanswered;
}

// Makes probing and listening one step for launches that start together: without it two could
// both find no one and the later listener would take the socket from the earlier.
class StartLock {
public:
    explicit StartLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~StartLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int fd_;
};

}  // namespace

struct InstanceChannel::Listener {
    QLocalServer server;
};

std::string InstanceChannel::socketPathFor(const std::string& name) {
    const std::string folder = StandardFolders::runtimeFolder();
    if (folder.empty()) return {};
    return folder + "/" + name + "-" + std::to_string(::getuid()) + ".socket";
}

InstanceChannel::InstanceChannel(std::string socketPath, Receiver receiver)
    : socketPath_(std::move(socketPath)), receiver_(std::move(receiver)) {}

InstanceChannel::~InstanceChannel() = default;

InstanceChannel::Outcome InstanceChannel::start(const std::vector<std::string>& files) {
    if (socketPath_.empty()) return Outcome::Alone;
    StartLock lock(socketPath_ + ".lock");
    switch (handOver(socketPath_, files)) {
        case Reply::Taken:
            return Outcome::HandedOver;
        case Reply::Unanswered:
            std::fprintf(stderr, "the running copy did not answer on %s; starting another\n",
                         socketPath_.c_str());
            return Outcome::Alone;
        case Reply::NoOne:
            break;
    }
    const QString name = QString::fromStdString(socketPath_);
    QLocalServer::removeServer(name);
    auto listener = std::make_unique<Listener>();
    listener->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!listener->server.listen(name)) {
        std::fprintf(stderr, "cannot listen on %s: %s\n", socketPath_.c_str(),
                     listener->server.errorString().toLocal8Bit().constData());
        return Outcome::Alone;
    }
    QLocalServer* server = &listener->server;
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, server, socket, buffer] {
                buffer->append(socket->readAll());
                std::vector<std::string> list;
                for (Parse parse; (parse = takeList(*buffer, list)) != Parse::Incomplete;) {
                    if (parse == Parse::Malformed) {
                        socket->abort();
                        return;
                    }
                    // Queued, so a receiver that runs a modal loop cannot pull the socket away
                    // under this handler; posted calls keep their order.
                    QMetaObject::invokeMethod(
                        server, [this, list] { receiver_(list); }, Qt::QueuedConnection);
                    socket->write(&kTaken, 1);
                    socket->flush();
                }
            });
        }
    });
    listener_ = std::move(listener);
    return Outcome::Listening;
}

}  // namespace platform
