#include "platform/x11/X11Recording.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/record.h>
#include <xcb/res.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <compare>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>

#include "platform/posix/ProcLinks.h"
#include "platform/x11/RecordedProtocol.h"
#include "platform/x11/XcbConnection.h"

namespace qv::platform::x11 {

namespace {

// The program behind a process id, as far as this user may look.
TNamedHolder ProcessHolder(long pid, TNamedBy namedBy) {
  TNamedHolder holder;
  holder.Pid = pid;
  holder.NamedBy = namedBy;
  if (pid <= 0) return holder;
  const std::string proc = "/proc/" + std::to_string(pid);
  holder.Path = posix::ExecutableOf(pid);
  if (holder.Path.empty()) {
    std::ifstream cmdline(proc + "/cmdline");
    std::getline(cmdline, holder.Command, '\0');
  }
  return holder;
}

// What XInput is on the display: 0s where it has none.
struct TXInputNumbers {
  // The major opcode of its requests and of its XInput 2 events.
  std::uint8_t Opcode = 0;
  // The type of its (XInput 1) DeviceKeyPress events.
  std::uint8_t DeviceKeyPress = 0;
};

// One record context over all clients: what it records arrives on a
// connection of its own, in batches. `range` says what to record, given what
// XInput is on the display.
class TRecordContext {
 public:
  TRecordContext(const std::function<xcb_record_range_t(const TXInputNumbers&)>& range,
                 std::optional<std::uint32_t> unrecorded) {
    int screen = 0;
    std::string failure;
    FControl = ConnectToDisplay(screen, failure);
    if (FControl) FData = ConnectToDisplay(screen, failure);
    if (!FControl || !FData) throw EObservationUnavailable(failure);
    for (xcb_connection_t* connection : {FControl.get(), FData.get()}) {
      const xcb_query_extension_reply_t* record = xcb_get_extension_data(connection, &xcb_record_id);
      if (!record || !record->present) {
        throw EObservationUnavailable("the X server has no RECORD extension to show what other programs do");
      }
      std::free(xcb_record_query_version_reply(connection, xcb_record_query_version(connection, 1, 13), nullptr));
    }
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(FControl.get(), &xcb_res_id);
    if (!res || !res->present) {
      throw EObservationUnavailable("the X server has no X-Resource extension to name the program behind a client");
    }
    std::free(xcb_res_query_version_reply(FControl.get(), xcb_res_query_version(FControl.get(), 1, 2), nullptr));
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(FControl.get(), &xcb_input_id);
    if (xinput && xinput->present) {
      FXInput.Opcode = xinput->major_opcode;
      FXInput.DeviceKeyPress = static_cast<std::uint8_t>(xinput->first_event + XCB_INPUT_DEVICE_KEY_PRESS);
    }

    FContext = xcb_generate_id(FControl.get());
    const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
    const xcb_record_range_t recorded = range(FXInput);
    const TReply<xcb_generic_error_t> error(xcb_request_check(
        FControl.get(), xcb_record_create_context_checked(FControl.get(), FContext, 0, 1, 1, &clients, &recorded)));
    if (error) throw EObservationUnavailable("the X server refused to show what other programs do");
    // Our own connections are no other program.
    std::vector<xcb_record_client_spec_t> own = {xcb_get_setup(FControl.get())->resource_id_base,
                                                 xcb_get_setup(FData.get())->resource_id_base};
    if (unrecorded) own.push_back(*unrecorded);
    xcb_record_unregister_clients(FControl.get(), FContext, static_cast<std::uint32_t>(own.size()), own.data());
    FEnable = xcb_record_enable_context(FData.get(), FContext);
    xcb_flush(FData.get());
    // The context records from here on once the server has seen it enabled.
    std::free(xcb_get_input_focus_reply(FControl.get(), xcb_get_input_focus(FControl.get()), nullptr));
  }

  ~TRecordContext() {
    if (!FControl) return;
    xcb_record_disable_context(FControl.get(), FContext);
    xcb_record_free_context(FControl.get(), FContext);
    std::free(xcb_get_input_focus_reply(FControl.get(), xcb_get_input_focus(FControl.get()), nullptr));
  }
  TRecordContext(const TRecordContext&) = delete;
  TRecordContext& operator=(const TRecordContext&) = delete;

  // Hands each batch that arrives within the time (0: those already there)
  // to `take`, with the resource-id base of the client it concerns. False
  // when the time ran out with nothing, or the connection is gone.
  template <typename TTake>
  bool Receive(int timeoutMs, std::uint8_t category, TTake take) {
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
    // A client of the other byte order is left out: its numbers would need turning.
    if (batch->category == category && !batch->client_swapped) {
      take(xcb_record_enable_context_data(batch.get()), xcb_record_enable_context_data_length(batch.get()),
           batch->xid_base);
    }
    return true;
  }

  const TXInputNumbers& XInput() const { return FXInput; }

  // One round trip to the server on the control connection.
  void Sync() { std::free(xcb_get_input_focus_reply(FControl.get(), xcb_get_input_focus(FControl.get()), nullptr)); }

  // The core state of the keyboard and pointer now: for a press whose state
  // was not recorded.
  std::uint16_t CurrentState() {
    const std::vector<xcb_window_t> roots = Roots();
    if (roots.empty()) return 0;
    const TReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(FControl.get(), xcb_query_pointer(FControl.get(), roots.front()), nullptr));
    return pointer ? pointer->mask : 0;
  }

  // The process of the client with the resource-id base; 0 where the server
  // does not know it (a client on another machine).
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

  // Whether a key event reported relative to the window went there because
  // the window is, or is inside, the window with the keyboard focus: the way
  // every press that nobody holds goes. Where the focus follows the pointer,
  // rests on a root (where hotkeys are grabbed) or goes nowhere, this cannot
  // be told, and the answer is false.
  bool InsideFocus(xcb_window_t window) {
    xcb_connection_t* connection = FControl.get();
    const TReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return false;
    const std::vector<xcb_window_t> roots = Roots();
    if (std::find(roots.begin(), roots.end(), focus->focus) != roots.end()) return false;
    while (window != XCB_NONE) {
      if (window == focus->focus) return true;
      const TReply<xcb_query_tree_reply_t> tree(
          xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
      window = tree ? tree->parent : XCB_NONE;
    }
    return false;
  }

  // The class of a top-level window of the client with the resource-id base
  // (the second string of WM_CLASS, "XTerm"): a child of a root, or a child
  // of one, where a window manager has put it into a frame of its own.
  // Empty when the client has no such window with a class.
  std::string ClientWindowClass(std::uint32_t clientBase) {
    xcb_connection_t* connection = FControl.get();
    const std::uint32_t idMask = xcb_get_setup(connection)->resource_id_mask;
    const std::vector<xcb_window_t> topLevels = Children(Roots());
    std::vector<xcb_window_t> candidates;
    std::vector<xcb_window_t> frames;
    for (const xcb_window_t window : topLevels) {
      ((window & ~idMask) == clientBase ? candidates : frames).push_back(window);
    }
    for (const xcb_window_t window : Children(frames)) {
      if ((window & ~idMask) == clientBase) candidates.push_back(window);
    }
    // Every request is sent before the first answer is read: one round trip.
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const xcb_window_t window : candidates) {
      cookies.push_back(xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256));
    }
    std::string found;
    for (const xcb_get_property_cookie_t cookie : cookies) {
      const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
      if (!reply || !found.empty() || reply->format != 8) continue;
      // Instance and class, each ended by a NUL.
      const char* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
      const std::string value(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
      const std::size_t instanceEnd = value.find('\0');
      if (instanceEnd == std::string::npos) continue;
      found = value.substr(instanceEnd + 1, value.find('\0', instanceEnd + 1) - instanceEnd - 1);
    }
    return found;
  }

 private:
  std::vector<xcb_window_t> Roots() const {
    std::vector<xcb_window_t> roots;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(FControl.get())); it.rem;
         xcb_screen_next(&it)) {
      roots.push_back(it.data->root);
    }
    return roots;
  }

  // The children of the windows, all asked for at once; a window gone
  // meanwhile has none.
  std::vector<xcb_window_t> Children(const std::vector<xcb_window_t>& parents) {
    xcb_connection_t* connection = FControl.get();
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (const xcb_window_t parent : parents) cookies.push_back(xcb_query_tree(connection, parent));
    std::vector<xcb_window_t> children;
    for (const xcb_query_tree_cookie_t cookie : cookies) {
      const TReply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection, cookie, nullptr));
      if (!reply) continue;
      const xcb_window_t* windows = xcb_query_tree_children(reply.get());
      children.insert(children.end(), windows, windows + xcb_query_tree_children_length(reply.get()));
    }
    return children;
  }

  TXcbConnection FControl;
  TXcbConnection FData;
  TXInputNumbers FXInput;
  xcb_record_context_t FContext = 0;
  xcb_record_enable_context_cookie_t FEnable{};
};

constexpr std::uint8_t FromServer = 0;
constexpr std::uint8_t FromClient = 1;

std::span<const std::uint8_t> Bytes(const std::uint8_t* data, int length) {
  return {data, static_cast<std::size_t>(std::max(length, 0))};
}

// A press delivered to a client, by the client's resource-id base.
struct TDelivery {
  TRecordedKeyPress Press;
  std::uint32_t ClientBase = 0;
};

// How many processed presses, and how many presses told, are kept to match
// what arrives later: far more than arrive between two questions.
constexpr std::size_t KeptPresses = 256;

class TX11PressObserver final : public IPressObserver {
 public:
  // Every core KeyPress and every XInput 2 event delivered, and where there
  // is XInput, every key press the server processes, for its modifier state:
  // RECORD keeps only the first 32 bytes of an XInput 2 event, without its
  // modifiers. The delivered events are one interval of types, KeyPress to
  // GenericEvent: the server takes the answer whether a type is in a set of
  // several intervals (a bit vector) as an int, which drops the types from 32
  // on (GenericEvent is 35), and records none of them.
  explicit TX11PressObserver(TPressDecoder decoder)
      : FRecord(
            [](const TXInputNumbers& xinput) {
              xcb_record_range_t range;
              std::memset(&range, 0, sizeof range);
              range.delivered_events.first = XCB_KEY_PRESS;
              range.delivered_events.last = xinput.Opcode ? XCB_GE_GENERIC : XCB_KEY_PRESS;
              range.device_events.first = xinput.DeviceKeyPress;
              range.device_events.last = xinput.DeviceKeyPress;
              return range;
            },
            std::nullopt),
        FDecoder(std::move(decoder)) {}

  std::optional<TObservedPress> NextPress(std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      while (!FDeliveries.empty()) {
        const TDelivery first = FDeliveries.front();
        FDeliveries.pop_front();
        // A press is told once, however many clients it went to.
        if (Told(first.Press)) continue;
        // The other deliveries of the same press: the server hands out all of
        // them before it answers a request sent after the first arrived, and
        // writes what it recorded meanwhile as it writes that answer.
        FRecord.Sync();
        while (Receive(0)) {
        }
        std::vector<TDelivery> deliveries{first};
        // A press sent by a client (SendEvent) is told on its own.
        if (!first.Press.Synthetic) {
          for (auto it = FDeliveries.begin(); it != FDeliveries.end();) {
            if (SamePress(it->Press, first.Press)) {
              deliveries.push_back(*it);
              it = FDeliveries.erase(it);
            } else {
              ++it;
            }
          }
          FTold.push_back(first.Press);
          if (FTold.size() > KeptPresses) FTold.pop_front();
        }
        if (std::optional<TObservedPress> observed = Decode(deliveries)) return observed;
      }
      // Once the time is up, what has arrived already is still taken: a
      // timeout of 0 asks for exactly that.
      const auto left = std::max<std::chrono::milliseconds::rep>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
      if (!Receive(static_cast<int>(left))) return std::nullopt;
    }
  }

 private:
  static bool SamePress(const TRecordedKeyPress& one, const TRecordedKeyPress& other) {
    return !one.Synthetic && !other.Synthetic && one.KeyCode == other.KeyCode && one.Time == other.Time;
  }

  bool Told(const TRecordedKeyPress& press) const {
    return std::any_of(FTold.begin(), FTold.end(),
                       [&press](const TRecordedKeyPress& told) { return SamePress(press, told); });
  }

  // One batch, within the time; false when none came.
  bool Receive(int timeoutMs) {
    return FRecord.Receive(timeoutMs, FromServer, [this](const std::uint8_t* data, int length, std::uint32_t client) {
      const TXInputNumbers& xinput = FRecord.XInput();
      ForEachRecordedEvent(Bytes(data, length), [&](std::span<const std::uint8_t> event) {
        // The server's own processing of a press has no client.
        if (client == 0) {
          if (const std::optional<TRecordedKeyPress> press = DecodeDeviceKeyPress(event, xinput.DeviceKeyPress)) {
            FProcessed.push_back(*press);
            if (FProcessed.size() > KeptPresses) FProcessed.pop_front();
          }
        } else if (const std::optional<TRecordedKeyPress> press = DecodeDeliveredKeyPress(event, xinput.Opcode)) {
          FDeliveries.push_back({*press, client});
        }
      });
    });
  }

  // The modifier state of the press: as delivered in a core event, else as
  // the server processed it on the device of the XInput 2 event (or on any
  // device), else the state now.
  std::uint16_t StateOf(const std::vector<TDelivery>& deliveries) {
    for (const TDelivery& delivery : deliveries) {
      if (delivery.Press.State) return *delivery.Press.State;
    }
    const TRecordedKeyPress& press = deliveries.front().Press;
    for (const bool sameDevice : {true, false}) {
      for (auto it = FProcessed.rbegin(); it != FProcessed.rend(); ++it) {
        if (it->KeyCode == press.KeyCode && it->Time == press.Time && (!sameDevice || it->Device == press.Device)) {
          return it->State.value_or(0);
        }
      }
    }
    return FRecord.CurrentState();
  }

  std::optional<TObservedPress> Decode(const std::vector<TDelivery>& deliveries) {
    const TRecordedKeyPress& press = deliveries.front().Press;
    const std::vector<THotkey> candidates = FDecoder.Combinations(press.KeyCode, StateOf(deliveries));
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
    if (!observed.Held) return observed;
    // A grab takes the press from there on: the server hands a press to a
    // slave keyboard's listeners first, then to its master's, and a grab's
    // press goes to its holder alone, so the holder's is the last delivery.
    // The probe is refused too while another program merely tries the
    // combination for a moment (a second observer doing just this): a press
    // whose last delivery went the focus's way was held by nobody.
    const TDelivery& last = deliveries.back();
    if (FRecord.InsideFocus(last.Press.Window)) {
      observed.Held = false;
      return observed;
    }
    observed.Holder = ProcessHolder(FRecord.ClientPid(last.ClientBase), nbReceived);
    observed.Holder.WindowClass = FRecord.ClientWindowClass(last.ClientBase);
    return observed;
  }

  TRecordContext FRecord;
  TPressDecoder FDecoder;
  // The presses delivered and not yet told, in the order they came.
  std::deque<TDelivery> FDeliveries;
  // The last presses the server processed, and the last presses told.
  std::deque<TRecordedKeyPress> FProcessed;
  std::deque<TRecordedKeyPress> FTold;
};

class TX11GrabRecorder final : public IGrabRecorder {
 public:
  // GrabKey and UngrabKey, and where there is XInput its passive grabs and
  // their releases (key grabs are told apart from the others by what the
  // requests carry).
  TX11GrabRecorder(std::function<std::vector<TKeyGrab>(const THotkey&)> claims, std::uint32_t self)
      : FRecord(
            [](const TXInputNumbers& xinput) {
              xcb_record_range_t range;
              std::memset(&range, 0, sizeof range);
              range.core_requests.first = XCB_GRAB_KEY;
              range.core_requests.last = XCB_UNGRAB_KEY;
              if (xinput.Opcode) {
                range.ext_requests.major.first = xinput.Opcode;
                range.ext_requests.major.last = xinput.Opcode;
                range.ext_requests.minor.first = XInput2PassiveGrabMinor;
                range.ext_requests.minor.last = XInput2PassiveUngrabMinor;
              }
              return range;
            },
            self),
        FClaims(std::move(claims)) {}

  std::vector<TNamedHolder> TakersOf(const THotkey& hotkey) override {
    // Whatever has arrived so far: a grab that the probe saw refused was
    // recorded before the refusal was sent.
    while (FRecord.Receive(0, FromClient, [this](const std::uint8_t* data, int length, std::uint32_t client) {
      ForEachRecordedRequest(Bytes(data, length), [this, client](std::span<const std::uint8_t> request) {
        if (const std::optional<TKeyGrabRequest> grab = DecodeKeyGrabRequest(request, FRecord.XInput().Opcode)) {
          Take(*grab, client);
        }
      });
    })) {
    }
    std::set<std::uint32_t> clients;
    for (const TKeyGrab& claim : FClaims(hotkey)) {
      const std::set<std::uint32_t> holders = FGrabs.Holders(claim.KeyCode, claim.Mask);
      clients.insert(holders.begin(), holders.end());
    }
    std::vector<TNamedHolder> takers;
    for (const std::uint32_t client : clients) {
      auto pid = FPids.find(client);
      if (pid == FPids.end()) pid = FPids.emplace(client, FRecord.ClientPid(client)).first;
      takers.push_back(ProcessHolder(pid->second, nbTaken));
    }
    return takers;
  }

 private:
  void Take(const TKeyGrabRequest& request, std::uint32_t client) {
    FGrabs.Take(request, client);
    // Still this client's, now it has asked: its process id while it runs.
    if (!request.Release && !FPids.count(client)) FPids.emplace(client, FRecord.ClientPid(client));
  }

  TRecordContext FRecord;
  std::function<std::vector<TKeyGrab>(const THotkey&)> FClaims;
  TRecordedGrabs FGrabs;
  std::map<std::uint32_t, long> FPids;
};

}  // namespace

std::unique_ptr<IPressObserver> CreateX11PressObserver(TPressDecoder decoder) {
  return std::make_unique<TX11PressObserver>(std::move(decoder));
}

std::unique_ptr<IGrabRecorder> CreateX11GrabRecorder(std::function<std::vector<TKeyGrab>(const THotkey&)> claims,
                                                     std::uint32_t self) {
  return std::make_unique<TX11GrabRecorder>(std::move(claims), self);
}

}  // namespace qv::platform::x11
