#include "platform/x11/X11PressObserver.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/record.h>
#include <xcb/res.h>
#include <xcb/xcbext.h>

#include <cstring>
#include <deque>
#include <fstream>

#include "platform/x11/XcbConnection.h"

namespace qv::platform::x11 {

namespace {

std::string ReadLink(const std::string& path) {
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The program behind a process id, as far as this user may look.
TNamedHolder ProcessHolder(long pid) {
  TNamedHolder holder;
  holder.Pid = pid;
  holder.NamedBy = nbReceived;
  if (pid <= 0) return holder;
  const std::string proc = "/proc/" + std::to_string(pid);
  holder.Path = ReadLink(proc + "/exe");
  if (holder.Path.empty()) {
    std::ifstream cmdline(proc + "/cmdline");
    std::getline(cmdline, holder.Command, '\0');
  }
  return holder;
}

struct TRecordedPress {
  std::uint8_t KeyCode = 0;
  std::uint16_t State = 0;
  std::uint32_t ClientBase = 0;
};

class TX11PressObserver final : public IPressObserver {
 public:
  TX11PressObserver(TXcbConnection control, TXcbConnection data, TPressDecoder decoder)
      : FControl(std::move(control)), FData(std::move(data)), FDecoder(std::move(decoder)) {
    FContext = xcb_generate_id(FControl.get());
    xcb_record_range_t range;
    std::memset(&range, 0, sizeof range);
    range.delivered_events.first = XCB_KEY_PRESS;
    range.delivered_events.last = XCB_KEY_PRESS;
    const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
    const TReply<xcb_generic_error_t> error(xcb_request_check(
        FControl.get(), xcb_record_create_context_checked(FControl.get(), FContext, 0, 1, 1, &clients, &range)));
    if (error) throw EObservationUnavailable("the X server refused to show which program receives a key press");
    FEnable = xcb_record_enable_context(FData.get(), FContext);
    xcb_flush(FData.get());
  }

  ~TX11PressObserver() override {
    xcb_record_disable_context(FControl.get(), FContext);
    xcb_record_free_context(FControl.get(), FContext);
    std::free(xcb_get_input_focus_reply(FControl.get(), xcb_get_input_focus(FControl.get()), nullptr));
  }

  std::optional<TObservedPress> NextPress(std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      while (!FPending.empty()) {
        const TRecordedPress press = FPending.front();
        FPending.pop_front();
        if (std::optional<TObservedPress> observed = Decode(press)) return observed;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Receive(static_cast<int>(left.count()))) return std::nullopt;
    }
  }

 private:
  // Waits up to the time for the server's next batch of recorded events.
  // False when the time ran out or the connection is gone.
  bool Receive(int timeoutMs) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (xcb_poll_for_reply(FData.get(), FEnable.sequence, &reply, &error) == 0) {
      if (xcb_connection_has_error(FData.get())) return false;
      pollfd readable{xcb_get_file_descriptor(FData.get()), POLLIN, 0};
      if (poll(&readable, 1, timeoutMs) <= 0) return false;
    }
    std::free(error);
    if (!reply) return !xcb_connection_has_error(FData.get());
    const TReply<xcb_record_enable_context_reply_t> batch(static_cast<xcb_record_enable_context_reply_t*>(reply));
    if (batch->category != 0 /* from the server */ || batch->client_swapped) return true;
    const std::uint8_t* data = xcb_record_enable_context_data(batch.get());
    const int length = xcb_record_enable_context_data_length(batch.get());
    for (int at = 0; at + 32 <= length; at += 32) {
      xcb_key_press_event_t event;
      std::memcpy(&event, data + at, sizeof event);
      if ((event.response_type & 0x7F) != XCB_KEY_PRESS) continue;
      FPending.push_back({event.detail, event.state, batch->xid_base});
    }
    return true;
  }

  std::optional<TObservedPress> Decode(const TRecordedPress& press) {
    const std::vector<THotkey> candidates = FDecoder.Combinations(press.KeyCode, press.State);
    if (candidates.empty()) return std::nullopt;
    TObservedPress observed;
    observed.Hotkey = candidates.front();
    for (const THotkey& candidate : candidates) {
      if (FDecoder.IsHeld(candidate)) {
        observed.Hotkey = candidate;
        observed.Held = true;
        break;
      }
    }
    if (observed.Held) observed.Holder = ProcessHolder(ClientPid(press.ClientBase));
    return observed;
  }

  // The process of the client with the resource-id base; 0 where the server
  // does not know it (a client on another machine) or has no X-Resource.
  long ClientPid(std::uint32_t clientBase) {
    xcb_res_client_id_spec_t spec{clientBase, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const TReply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
        FControl.get(), xcb_res_query_client_ids(FControl.get(), 1, &spec), nullptr));
    if (!reply) return 0;
    for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
      if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
          xcb_res_client_id_value_value_length(it.data) >= 1) {
        return static_cast<long>(*xcb_res_client_id_value_value(it.data));
      }
    }
    return 0;
  }

  TXcbConnection FControl;
  TXcbConnection FData;
  TPressDecoder FDecoder;
  xcb_record_context_t FContext = 0;
  xcb_record_enable_context_cookie_t FEnable{};
  std::deque<TRecordedPress> FPending;
};

}  // namespace

std::unique_ptr<IPressObserver> CreateX11PressObserver(TPressDecoder decoder) {
  int screen = 0;
  std::string failure;
  TXcbConnection control = ConnectToDisplay(screen, failure);
  TXcbConnection data = control ? ConnectToDisplay(screen, failure) : nullptr;
  if (!control || !data) throw EObservationUnavailable(failure);
  for (xcb_connection_t* connection : {control.get(), data.get()}) {
    const xcb_query_extension_reply_t* record = xcb_get_extension_data(connection, &xcb_record_id);
    if (!record || !record->present) {
      throw EObservationUnavailable("the X server has no RECORD extension to show which program receives a key press");
    }
  }
  const xcb_query_extension_reply_t* res = xcb_get_extension_data(control.get(), &xcb_res_id);
  if (!res || !res->present) {
    throw EObservationUnavailable("the X server has no X-Resource extension to name the program behind a client");
  }
  // The extensions answer only once their versions are agreed.
  std::free(xcb_record_query_version_reply(control.get(), xcb_record_query_version(control.get(), 1, 13), nullptr));
  std::free(xcb_record_query_version_reply(data.get(), xcb_record_query_version(data.get(), 1, 13), nullptr));
  std::free(xcb_res_query_version_reply(control.get(), xcb_res_query_version(control.get(), 1, 2), nullptr));
  return std::make_unique<TX11PressObserver>(std::move(control), std::move(data), std::move(decoder));
}

}  // namespace qv::platform::x11
