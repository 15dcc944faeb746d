// Unix domain stream sockets, non-blocking, each wait bounded by poll until
// the connection's deadline.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "platform/LocalSocket.h"
#include "platform/posix/ProcLinks.h"

namespace qv::platform {

namespace {

using TClock = std::chrono::steady_clock;

class TPosixLocalConnection final : public ILocalConnection {
 public:
  TPosixLocalConnection(int fd, TClock::time_point deadline) : FFd(fd), FDeadline(deadline) {}
  ~TPosixLocalConnection() override { close(FFd); }
  TPosixLocalConnection(const TPosixLocalConnection&) = delete;
  TPosixLocalConnection& operator=(const TPosixLocalConnection&) = delete;

  bool Send(std::string_view bytes) override {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL: a peer that went away is a false answer, not SIGPIPE.
      const ssize_t sent = send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
      } else if (sent < 0 && errno == EINTR) {
        continue;
      } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!Wait(POLLOUT)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  bool Receive(std::size_t count, std::string& bytes) override {
    char buffer[16384];
    while (count > 0) {
      const ssize_t got = recv(FFd, buffer, count < sizeof buffer ? count : sizeof buffer, 0);
      if (got > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
        count -= static_cast<std::size_t>(got);
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!Wait(POLLIN)) return false;
      } else {
        return false;  // closed by the peer, or an error
      }
    }
    return true;
  }

  bool ReceiveUntilClosed(std::size_t limit, std::string& bytes) override {
    char buffer[16384];
    std::size_t received = 0;
    while (true) {
      // One byte past the limit tells a reply that is too long from one that fits.
      const std::size_t wanted = std::min(sizeof buffer, limit + 1 - received);
      const ssize_t got = recv(FFd, buffer, wanted, 0);
      if (got > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
        received += static_cast<std::size_t>(got);
        if (received > limit) return false;
      } else if (got == 0) {
        return true;
      } else if (errno == EINTR) {
        continue;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!Wait(POLLIN)) return false;
      } else {
        return false;
      }
    }
  }

  std::vector<std::string> PeerArguments() override {
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(FFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0)
      return posix::ArgumentsOf(std::to_string(peer.pid));
#endif
    return {};
  }

  // Until the socket is ready or the deadline passes.
  bool Wait(short events) {
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(FDeadline - TClock::now()).count();
      if (left <= 0) return false;
      pollfd entry{FFd, events, 0};
      const int ready = poll(&entry, 1, static_cast<int>(left));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

 private:
  int FFd;
  TClock::time_point FDeadline;
};

class TPosixLocalSockets final : public ILocalSockets {
 public:
  std::unique_ptr<ILocalConnection> Connect(const std::string& path, std::chrono::milliseconds timeout,
                                            std::string& error) override {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) {
      error = "no usable socket path";
      return nullptr;
    }
    memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      error = strerror(errno);
      return nullptr;
    }
    auto connection = std::make_unique<TPosixLocalConnection>(fd, TClock::now() + timeout);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (errno != EINPROGRESS && errno != EAGAIN) {
        error = strerror(errno);
        return nullptr;
      }
      // A listener with a full backlog: wait for it as for any answer.
      int result = 0;
      socklen_t size = sizeof result;
      if (!connection->Wait(POLLOUT) || getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0 || result != 0) {
        error = result != 0 ? strerror(result) : "no answer in time";
        return nullptr;
      }
    }
    return connection;
  }
};

}  // namespace

ILocalSockets& NativeLocalSockets() {
  static TPosixLocalSockets sockets;
  return sockets;
}

}  // namespace qv::platform
