// A session manager as an X desktop's log-off uses it (the X Session
// Management Protocol over ICE), for the end-to-end tests of the window.
//
//   xsmp_session_manager
//
// Listens on a local ICE socket and prints "SESSION_MANAGER=ID" for the
// client's environment. Then it reads commands from standard input, one a line:
//   save   asks every client to save for a log-off (SaveYourself: both kinds
//          of data, shutdown, no interaction)
//   die    tells every client to end (Die)
// and reports on standard output: "registered" when a client registers,
// "saved yes" or "saved no" when a client has saved, "gone" when a client's
// connection ends. It ends at the end of standard input. Only connections
// from this machine are accepted.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TClient {
  IceConn Ice = nullptr;
  SmsConn Sms = nullptr;
  bool Closed = false;
};

std::vector<TClient> Clients;

void Report(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

Bool LocalOnly(char* hostName) { return hostName && std::strncmp(hostName, "local/", 6) == 0; }

// A client that goes away is reported by IceProcessMessages; ICE's own
// handler would end this process instead.
void IgnoreIOError(IceConn) {}

TClient* ClientOf(SmsConn sms) {
  for (TClient& client : Clients) {
    if (client.Sms == sms) return &client;
  }
  return nullptr;
}

Status RegisterClient(SmsConn sms, SmPointer, char* previousId) {
  std::free(previousId);
  char* id = SmsGenerateClientID(sms);
  if (!id) return 0;
  const Status replied = SmsRegisterClientReply(sms, id);
  std::free(id);
  Report("registered");
  return replied;
}

void InteractRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }
void SaveYourselfDone(SmsConn, SmPointer, Bool success) { Report(success ? "saved yes" : "saved no"); }

void CloseConnection(SmsConn sms, SmPointer, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  if (TClient* client = ClientOf(sms)) client->Closed = true;
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
  for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
  std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

Status NewClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
  for (TClient& client : Clients) {
    if (client.Ice == SmsGetIceConnection(sms)) client.Sms = sms;
  }
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
          SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
          SmsGetPropertiesProcMask;
  *callbacks = {};
  callbacks->register_client.callback = RegisterClient;
  callbacks->interact_request.callback = InteractRequest;
  callbacks->interact_done.callback = InteractDone;
  callbacks->save_yourself_request.callback = SaveYourselfRequest;
  callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  callbacks->save_yourself_done.callback = SaveYourselfDone;
  callbacks->close_connection.callback = CloseConnection;
  callbacks->set_properties.callback = SetProperties;
  callbacks->delete_properties.callback = DeleteProperties;
  callbacks->get_properties.callback = GetProperties;
  return 1;
}

void Accept(IceListenObj listener) {
  IceAcceptStatus accepted;
  const IceConn ice = IceAcceptConnection(listener, &accepted);
  if (!ice) return;
  // Listed first: the protocol's set-up may already come with these messages.
  Clients.push_back({ice, nullptr, false});
  IceConnectStatus status;
  while ((status = IceConnectionStatus(ice)) == IceConnectPending) {
    if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) break;
  }
  if (status != IceConnectAccepted) {
    Clients.pop_back();
    IceCloseConnection(ice);
  }
}

void Drop(std::size_t index) {
  TClient& client = Clients[index];
  if (client.Sms) SmsCleanUp(client.Sms);
  IceSetShutdownNegotiation(client.Ice, False);
  IceCloseConnection(client.Ice);
  Clients.erase(Clients.begin() + static_cast<std::ptrdiff_t>(index));
  Report("gone");
}

bool RunCommand(const std::string& command) {
  if (command != "save" && command != "die") {
    std::fprintf(stderr, "xsmp_session_manager: unknown command \"%s\"\n", command.c_str());
    return false;
  }
  for (const TClient& client : Clients) {
    if (!client.Sms) continue;
    if (command == "save") {
      SmsSaveYourself(client.Sms, SmSaveBoth, True, SmInteractStyleNone, False);
    } else {
      SmsDie(client.Sms);
    }
  }
  return true;
}

}  // namespace

int main() {
  char error[256] = {};
  IceSetIOErrorHandler(IgnoreIOError);
  if (!SmsInitialize("Quorvel tests", "1.0", NewClient, nullptr, LocalOnly, sizeof error, error)) {
    std::fprintf(stderr, "xsmp_session_manager: %s\n", error);
    return 1;
  }
  int listenerCount = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&listenerCount, &listeners, sizeof error, error)) {
    std::fprintf(stderr, "xsmp_session_manager: %s\n", error);
    return 1;
  }
  std::string id;
  for (int i = 0; i < listenerCount; ++i) {
    IceSetHostBasedAuthProc(listeners[i], LocalOnly);
    char* address = IceGetListenConnectionString(listeners[i]);
    if (id.empty() && address && std::strncmp(address, "local/", 6) == 0) id = address;
    std::free(address);
  }
  if (id.empty()) {
    std::fprintf(stderr, "xsmp_session_manager: no local transport to listen on\n");
    IceFreeListenObjs(listenerCount, listeners);
    return 1;
  }
  Report(("SESSION_MANAGER=" + id).c_str());

  std::string input;
  bool reading = true;
  int status = 0;
  while (reading) {
    std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
    for (int i = 0; i < listenerCount; ++i) watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    for (const TClient& client : Clients) watched.push_back({IceConnectionNumber(client.Ice), POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) continue;

    for (std::size_t i = Clients.size(); i-- > 0;) {
      if (!watched[1 + static_cast<std::size_t>(listenerCount) + i].revents) continue;
      const IceProcessMessagesStatus processed = IceProcessMessages(Clients[i].Ice, nullptr, nullptr);
      if (processed != IceProcessMessagesSuccess || Clients[i].Closed) Drop(i);
    }
    for (int i = 0; i < listenerCount; ++i) {
      if (watched[1 + static_cast<std::size_t>(i)].revents) Accept(listeners[i]);
    }
    if (watched[0].revents) {
      char buffer[256];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) reading = false;
      if (got > 0) input.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
        if (!RunCommand(input.substr(0, end))) status = 2;
      }
    }
  }
  while (!Clients.empty()) {
    Clients.back().Closed = true;
    Drop(Clients.size() - 1);
  }
  IceFreeListenObjs(listenerCount, listeners);
  return status;
}
