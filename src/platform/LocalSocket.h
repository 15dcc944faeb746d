#pragma once
// A stream connection to a local (Unix domain) socket of the session, such as
// a window manager's control socket. One deadline covers the connection and
// everything said over it, so that a peer that stops answering costs at most
// that long.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

class ILocalConnection {
 public:
  virtual ~ILocalConnection() = default;

  // Sends every byte; false when the peer is gone or the deadline has passed.
  virtual bool Send(std::string_view bytes) = 0;
  // Appends exactly count bytes; false when the peer closed first or the
  // deadline passed (what arrived by then is appended).
  virtual bool Receive(std::size_t count, std::string& bytes) = 0;
  // Appends what arrives until the peer closes the connection: true when it
  // closed having sent at most limit bytes. False when the deadline passed
  // first, or when more than limit bytes came (reading stops after the first
  // byte past it, so bytes then holds limit + 1).
  virtual bool ReceiveUntilClosed(std::size_t limit, std::string& bytes) = 0;
  // The arguments of the process at the other end, its program first, where
  // the system says which process that is and lets it be read; else empty.
  virtual std::vector<std::string> PeerArguments() = 0;
};

class ILocalSockets {
 public:
  virtual ~ILocalSockets() = default;

  // Connects to the socket at path; everything on the connection must be done
  // within timeout. Nothing, with the reason in error, when it cannot connect.
  virtual std::unique_ptr<ILocalConnection> Connect(const std::string& path, std::chrono::milliseconds timeout,
                                                    std::string& error) = 0;
};

ILocalSockets& LocalSockets();
ILocalSockets* SetLocalSockets(ILocalSockets* replacement);
// Windows: no such sockets are asked for; every connection fails.
ILocalSockets& NativeLocalSockets();

}  // namespace qv::platform
