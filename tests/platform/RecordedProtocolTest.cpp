// What RECORD hands over, read without a server: key presses delivered (core
// and XInput 2) or processed, and key grabs taken and released (core and
// XInput 2), from bytes laid out as the server sends them; and who holds
// which grab after them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/x11/RecordedProtocol.h"

namespace qv::platform::x11 {
namespace {

constexpr std::uint8_t XInput = 131;
// XInput's first event is 66 on Xvfb: DeviceKeyPress is 67.
constexpr std::uint8_t DeviceKeyPress = 67;

using TBytes = std::vector<std::uint8_t>;

// Bytes in this machine's order, as the server sends them to a client of it.
class TWriter {
 public:
  explicit TWriter(std::size_t size) : FBytes(size, 0) {}
  TWriter& U8(std::size_t at, std::uint8_t value) { return Put(at, value); }
  TWriter& U16(std::size_t at, std::uint16_t value) { return Put(at, value); }
  TWriter& U32(std::size_t at, std::uint32_t value) { return Put(at, value); }
  TWriter& Append32(std::uint32_t value) {
    FBytes.resize(FBytes.size() + 4);
    return Put(FBytes.size() - 4, value);
  }
  TBytes Bytes() const { return FBytes; }

 private:
  template <typename T>
  TWriter& Put(std::size_t at, T value) {
    std::memcpy(FBytes.data() + at, &value, sizeof value);
    return *this;
  }
  TBytes FBytes;
};

TBytes CoreKeyPress(std::uint8_t keyCode, std::uint32_t time, std::uint32_t window, std::uint16_t state) {
  return TWriter(32).U8(0, 2).U8(1, keyCode).U32(4, time).U32(8, 0x50d).U32(12, window).U16(28, state).Bytes();
}

// An xXIDeviceEvent: all 80 bytes with its modifiers, or its first 32 as
// RECORD keeps them.
TBytes XInput2Event(std::uint16_t evtype, std::uint32_t keyCode, std::uint32_t time, std::uint32_t window,
                    std::uint16_t device, bool whole, std::uint8_t extension = XInput) {
  TWriter event(80);
  event.U8(0, 35).U8(1, extension).U32(4, 12).U16(8, evtype).U16(10, device).U32(12, time).U32(16, keyCode);
  event.U32(20, 0x50d).U32(24, window).U16(52, 5);
  // base Shift, latched nothing, locked Lock, effective both; group 0.
  event.U32(60, 0x1).U32(64, 0).U32(68, 0x2).U32(72, 0x3);
  TBytes bytes = event.Bytes();
  if (!whole) bytes.resize(32);
  return bytes;
}

TEST(RecordedProtocol, DeliveredKeyPresses) {
  const struct {
    const char* Name;
    TBytes Event;
    std::uint8_t XInputOpcode;
    std::optional<TRecordedKeyPress> Expected;
  } cases[] = {
      {"core press", CoreKeyPress(74, 1000, 0x400001, 0x5), XInput,
       TRecordedKeyPress{74, 1000, 0x400001, 0x5, 0, false, false}},
      {"core press, sent by a client",
       [] {
         TBytes bytes = CoreKeyPress(38, 7, 0x400001, 0);
         bytes[0] |= 0x80;
         return bytes;
       }(),
       XInput, TRecordedKeyPress{38, 7, 0x400001, 0, 0, false, true}},
      {"core release", TWriter(32).U8(0, 3).U8(1, 74).Bytes(), XInput, std::nullopt},
      {"XI_KeyPress as RECORD keeps it: no modifiers", XInput2Event(2, 74, 2000, 0x50d, 5, false), XInput,
       TRecordedKeyPress{74, 2000, 0x50d, std::nullopt, 5, true, false}},
      {"XI_KeyPress whole: its effective modifiers", XInput2Event(2, 74, 2000, 0x50d, 3, true), XInput,
       TRecordedKeyPress{74, 2000, 0x50d, 0x3, 3, true, false}},
      {"XI_KeyRelease", XInput2Event(3, 74, 2000, 0x50d, 3, true), XInput, std::nullopt},
      {"XI_RawKeyPress goes to every listener", XInput2Event(13, 74, 2000, 0x50d, 3, false), XInput, std::nullopt},
      {"another extension's event", XInput2Event(2, 74, 2000, 0x50d, 3, false, 140), XInput, std::nullopt},
      {"no XInput on the server", XInput2Event(2, 74, 2000, 0x50d, 3, false), 0, std::nullopt},
      {"a key code no key has", XInput2Event(2, 300, 2000, 0x50d, 3, false), XInput, std::nullopt},
      {"a length past the bytes: the modifiers unread",
       [] {
         TBytes bytes = XInput2Event(2, 74, 2000, 0x50d, 3, true);
         const std::uint32_t length = 100;
         std::memcpy(bytes.data() + 4, &length, sizeof length);
         return bytes;
       }(),
       XInput, TRecordedKeyPress{74, 2000, 0x50d, std::nullopt, 3, true, false}},
      {"too short", TBytes(31, 2), XInput, std::nullopt},
      {"nothing", TBytes(), XInput, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<TRecordedKeyPress> press = DecodeDeliveredKeyPress(c.Event, c.XInputOpcode);
    ASSERT_EQ(press.has_value(), c.Expected.has_value()) << c.Name;
    if (!press) continue;
    EXPECT_EQ(press->KeyCode, c.Expected->KeyCode) << c.Name;
    EXPECT_EQ(press->Time, c.Expected->Time) << c.Name;
    EXPECT_EQ(press->Window, c.Expected->Window) << c.Name;
    EXPECT_EQ(press->State, c.Expected->State) << c.Name;
    EXPECT_EQ(press->Device, c.Expected->Device) << c.Name;
    EXPECT_EQ(press->XInput2, c.Expected->XInput2) << c.Name;
    EXPECT_EQ(press->Synthetic, c.Expected->Synthetic) << c.Name;
  }
}

TEST(RecordedProtocol, ProcessedKeyPressesCarryTheirDeviceAndState) {
  const TBytes slave = TWriter(32).U8(0, DeviceKeyPress).U8(1, 74).U32(4, 3000).U16(28, 0x5).U8(31, 5).Bytes();
  const std::optional<TRecordedKeyPress> press = DecodeDeviceKeyPress(slave, DeviceKeyPress);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->KeyCode, 74);
  EXPECT_EQ(press->Time, 3000u);
  EXPECT_EQ(press->State, 0x5);
  EXPECT_EQ(press->Device, 5);
  // Valuators following are flagged in the device's byte.
  const TBytes flagged = TWriter(32).U8(0, DeviceKeyPress).U8(1, 74).U8(31, 0x80 | 3).Bytes();
  EXPECT_EQ(DecodeDeviceKeyPress(flagged, DeviceKeyPress)->Device, 3);
  // A release, a core event, a server without XInput, too few bytes.
  EXPECT_FALSE(DecodeDeviceKeyPress(TWriter(32).U8(0, DeviceKeyPress + 1).Bytes(), DeviceKeyPress));
  EXPECT_FALSE(DecodeDeviceKeyPress(CoreKeyPress(74, 1, 1, 0), DeviceKeyPress));
  EXPECT_FALSE(DecodeDeviceKeyPress(slave, 0));
  EXPECT_FALSE(DecodeDeviceKeyPress(TBytes(slave.begin(), slave.end() - 1), DeviceKeyPress));
}

TEST(RecordedProtocol, EventsComeInThirtyTwoBytesEach) {
  TBytes batch = CoreKeyPress(10, 1, 1, 0);
  const TBytes second = XInput2Event(2, 11, 2, 1, 3, false);
  batch.insert(batch.end(), second.begin(), second.end());
  batch.insert(batch.end(), 20, 0);  // a piece too short for an event
  std::vector<std::uint8_t> keys;
  ForEachRecordedEvent(batch, [&keys](std::span<const std::uint8_t> event) {
    ASSERT_EQ(event.size(), 32u);
    keys.push_back(DecodeDeliveredKeyPress(event, XInput)->KeyCode);
  });
  EXPECT_EQ(keys, (std::vector<std::uint8_t>{10, 11}));
}

// An XIPassiveGrabDevice request: the event mask, then the modifier sets.
TBytes PassiveGrab(std::uint32_t keyCode, std::uint16_t device, std::uint8_t grabType,
                   const std::vector<std::uint32_t>& modifiers, std::uint16_t maskWords = 1) {
  TWriter request(32);
  request.U8(0, XInput).U8(1, 54).U32(4, 0).U32(8, 0x50d).U32(12, 0).U32(16, keyCode).U16(20, device);
  request.U16(22, static_cast<std::uint16_t>(modifiers.size())).U16(24, maskWords).U8(26, grabType);
  request.U8(27, 1).U8(28, 1).U8(29, 0);
  for (std::uint16_t i = 0; i < maskWords; ++i) request.Append32(i == 0 ? 0xC : 0);
  for (const std::uint32_t set : modifiers) request.Append32(set);
  TBytes bytes = request.Bytes();
  const auto words = static_cast<std::uint16_t>(bytes.size() / 4);
  std::memcpy(bytes.data() + 2, &words, sizeof words);
  return bytes;
}

TBytes PassiveUngrab(std::uint32_t keyCode, std::uint16_t device, std::uint8_t grabType,
                     const std::vector<std::uint32_t>& modifiers) {
  TWriter request(20);
  request.U8(0, XInput).U8(1, 55).U32(4, 0x50d).U32(8, keyCode).U16(12, device);
  request.U16(14, static_cast<std::uint16_t>(modifiers.size())).U8(16, grabType);
  for (const std::uint32_t set : modifiers) request.Append32(set);
  TBytes bytes = request.Bytes();
  const auto words = static_cast<std::uint16_t>(bytes.size() / 4);
  std::memcpy(bytes.data() + 2, &words, sizeof words);
  return bytes;
}

TBytes GrabKey(std::uint8_t keyCode, std::uint16_t modifiers) {
  return TWriter(16)
      .U8(0, 33)
      .U8(1, 1)
      .U16(2, 4)
      .U32(4, 0x50d)
      .U16(8, modifiers)
      .U8(10, keyCode)
      .U8(11, 1)
      .U8(12, 1)
      .Bytes();
}

TBytes UngrabKey(std::uint8_t keyCode, std::uint16_t modifiers) {
  return TWriter(12).U8(0, 34).U8(1, keyCode).U16(2, 3).U32(4, 0x50d).U16(8, modifiers).Bytes();
}

// The first bytes only.
TBytes Cut(TBytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TKeyGrabRequest Grab(bool release, bool xinput2, std::uint16_t device, std::uint8_t keyCode,
                     std::vector<std::uint32_t> modifiers) {
  return {release, xinput2, device, keyCode, std::move(modifiers)};
}

TEST(RecordedProtocol, KeyGrabRequests) {
  const std::uint32_t any = AnyModifierSet;
  const struct {
    const char* Name;
    TBytes Request;
    std::optional<TKeyGrabRequest> Expected;
  } cases[] = {
      {"XInput 2 grab under every modifier state", PassiveGrab(74, 0, 1, {any}), Grab(false, true, 0, 74, {any})},
      {"XInput 2 grab under several modifier sets", PassiveGrab(28, 1, 1, {0x5, 0x7, 0x15, 0x17}),
       Grab(false, true, 1, 28, {0x5, 0x7, 0x15, 0x17})},
      {"XInput 2 grab with a longer event mask", PassiveGrab(28, 3, 1, {0x4}, 3), Grab(false, true, 3, 28, {0x4})},
      {"XInput 2 grab of every key", PassiveGrab(0, 0, 1, {0xC}), Grab(false, true, 0, AnyKeyCode, {0xC})},
      {"XInput 2 grab without modifier sets", PassiveGrab(28, 0, 1, {}), Grab(false, true, 0, 28, {})},
      {"XInput 2 button grab", PassiveGrab(1, 0, 0, {any}), std::nullopt},
      {"XInput 2 focus grab", PassiveGrab(0, 0, 3, {any}), std::nullopt},
      {"XInput 2 grab of a key code no key has", PassiveGrab(300, 0, 1, {any}), std::nullopt},
      {"XInput 2 grab cut off in its modifier sets",
       [] {
         TBytes bytes = PassiveGrab(74, 0, 1, {0x4, 0x5, 0x6});
         bytes.resize(bytes.size() - 8);
         return bytes;
       }(),
       std::nullopt},
      {"XInput 2 grab whose event mask runs past its end",
       [] {
         TBytes bytes = PassiveGrab(74, 0, 1, {0x4});
         const std::uint16_t maskWords = 0xFFFF;
         std::memcpy(bytes.data() + 24, &maskWords, sizeof maskWords);
         return bytes;
       }(),
       std::nullopt},
      {"XInput 2 grab cut off in its fixed part", Cut(PassiveGrab(74, 0, 1, {}), 31), std::nullopt},
      {"XInput 2 release under every modifier state", PassiveUngrab(74, 0, 1, {any}), Grab(true, true, 0, 74, {any})},
      {"XInput 2 release of two sets on a device", PassiveUngrab(28, 5, 1, {0x4, 0x6}),
       Grab(true, true, 5, 28, {0x4, 0x6})},
      {"XInput 2 release of a button grab", PassiveUngrab(1, 0, 0, {any}), std::nullopt},
      {"XInput 2 release cut off",
       [] {
         TBytes bytes = PassiveUngrab(74, 0, 1, {0x4, 0x5});
         bytes.resize(bytes.size() - 4);
         return bytes;
       }(),
       std::nullopt},
      {"another XInput request",
       [] {
         TBytes bytes = PassiveGrab(74, 0, 1, {any});
         bytes[1] = 53;
         return bytes;
       }(),
       std::nullopt},
      {"another extension's request",
       [] {
         TBytes bytes = PassiveGrab(74, 0, 1, {any});
         bytes[0] = 140;
         return bytes;
       }(),
       std::nullopt},
      {"core grab", GrabKey(28, 0xC), Grab(false, false, 0, 28, {0xC})},
      {"core grab under AnyModifier", GrabKey(28, 0x8000), Grab(false, false, 0, 28, {any})},
      {"core grab of AnyKey", GrabKey(0, 0x4), Grab(false, false, 0, AnyKeyCode, {0x4})},
      {"core release", UngrabKey(28, 0xC), Grab(true, false, 0, 28, {0xC})},
      {"core release under AnyModifier", UngrabKey(28, 0x8000), Grab(true, false, 0, 28, {any})},
      {"core grab cut off", Cut(GrabKey(28, 0), 12), std::nullopt},
      {"core release cut off", Cut(UngrabKey(28, 0), 8), std::nullopt},
      {"another core request", TWriter(16).U8(0, 31).Bytes(), std::nullopt},
      {"nothing", TBytes(), std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<TKeyGrabRequest> request = DecodeKeyGrabRequest(c.Request, XInput);
    ASSERT_EQ(request.has_value(), c.Expected.has_value()) << c.Name;
    if (request) {
      EXPECT_EQ(*request, *c.Expected) << c.Name;
    }
  }
  // Without XInput on the server, no request is one of its.
  EXPECT_FALSE(DecodeKeyGrabRequest(PassiveGrab(74, 0, 1, {any}), 0));
}

TEST(RecordedProtocol, RequestsComeAsLongAsTheirLengthSays) {
  TBytes batch = GrabKey(28, 0x4);
  for (const TBytes& more : {PassiveGrab(74, 0, 1, {0x4, 0x5}), UngrabKey(28, 0x4)}) {
    batch.insert(batch.end(), more.begin(), more.end());
  }
  // A big request: length 0, then the real length, with that field counted.
  TBytes big = PassiveUngrab(60, 0, 1, {0x1});
  const std::uint16_t zero = 0;
  const std::uint32_t bigWords = static_cast<std::uint32_t>(big.size() / 4 + 1);
  std::memcpy(big.data() + 2, &zero, sizeof zero);
  big.insert(big.begin() + 4, 4, 0);
  std::memcpy(big.data() + 4, &bigWords, sizeof bigWords);
  batch.insert(batch.end(), big.begin(), big.end());
  // The last request runs past the batch: it is left out.
  const TBytes cut = PassiveGrab(80, 0, 1, {0x4});
  batch.insert(batch.end(), cut.begin(), cut.end() - 4);

  std::vector<TKeyGrabRequest> requests;
  ForEachRecordedRequest(batch, [&requests](std::span<const std::uint8_t> request) {
    if (const auto decoded = DecodeKeyGrabRequest(request, XInput)) requests.push_back(*decoded);
  });
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0], Grab(false, false, 0, 28, {0x4}));
  EXPECT_EQ(requests[1], Grab(false, true, 0, 74, {0x4, 0x5}));
  EXPECT_EQ(requests[2], Grab(true, false, 0, 28, {0x4}));
  EXPECT_EQ(requests[3], Grab(true, true, 0, 60, {0x1}));

  // A length of nothing at all, and a big request shorter than its header,
  // end the batch.
  int taken = 0;
  ForEachRecordedRequest(TWriter(8).U8(0, 33).Bytes(), [&taken](std::span<const std::uint8_t>) { ++taken; });
  ForEachRecordedRequest(TWriter(8).U8(0, 33).U32(4, 1).Bytes(), [&taken](std::span<const std::uint8_t>) { ++taken; });
  ForEachRecordedRequest(TWriter(3).Bytes(), [&taken](std::span<const std::uint8_t>) { ++taken; });
  EXPECT_EQ(taken, 0);
}

// Who holds what, as the recorder keeps it from the requests it sees: under
// every modifier state, of every key, and given back by a release of the same
// kind and device, of every key (as a window manager does when it reloads) or
// under every modifier state.
TEST(RecordedGrabs, GrabsAndReleasesOfEachClient) {
  using TClients = std::set<std::uint32_t>;
  const std::uint32_t any = AnyModifierSet;
  TRecordedGrabs grabs;
  const auto take = [&grabs](const TBytes& request, std::uint32_t client) {
    const std::optional<TKeyGrabRequest> decoded = DecodeKeyGrabRequest(request, XInput);
    ASSERT_TRUE(decoded);
    grabs.Take(*decoded, client);
  };
  take(GrabKey(28, 0xC), 1);
  take(GrabKey(28, 0xE), 1);
  take(GrabKey(38, 0x8000), 2);
  take(PassiveGrab(0, 1, 1, {0x40}), 3);
  take(PassiveGrab(40, 0, 1, {any}), 4);
  take(GrabKey(28, 0xC), 5);
  EXPECT_EQ(grabs.Holders(28, 0xC), (TClients{1, 5}));
  EXPECT_EQ(grabs.Holders(28, 0xE), (TClients{1}));
  EXPECT_EQ(grabs.Holders(28, 0x4), (TClients{}));
  EXPECT_EQ(grabs.Holders(38, 0x0), (TClients{2})) << "AnyModifier";
  EXPECT_EQ(grabs.Holders(38, 0x4D), (TClients{2})) << "AnyModifier";
  EXPECT_EQ(grabs.Holders(55, 0x40), (TClients{3})) << "every key";
  EXPECT_EQ(grabs.Holders(40, 0x8), (TClients{4})) << "XIAnyModifier";

  // Releases of another set, another key, another kind or another device, or
  // by another client, leave the grabs.
  take(UngrabKey(28, 0x4), 1);
  take(UngrabKey(29, 0x8000), 1);
  take(PassiveUngrab(28, 0, 1, {any}), 1);
  take(PassiveUngrab(0, 0, 1, {any}), 3);
  take(UngrabKey(0, 0x8000), 3);
  take(UngrabKey(38, 0x8000), 4);
  EXPECT_EQ(grabs.Holders(28, 0xC), (TClients{1, 5}));
  EXPECT_EQ(grabs.Holders(28, 0xE), (TClients{1}));
  EXPECT_EQ(grabs.Holders(55, 0x40), (TClients{3}));
  EXPECT_EQ(grabs.Holders(38, 0x4), (TClients{2}));

  // Every key under every modifier state: all of the client's core grabs go.
  take(UngrabKey(0, 0x8000), 1);
  EXPECT_EQ(grabs.Holders(28, 0xC), (TClients{5}));
  EXPECT_EQ(grabs.Holders(28, 0xE), (TClients{}));
  // Every key under one set, on the grab's device.
  take(PassiveUngrab(0, 1, 1, {0x40}), 3);
  EXPECT_EQ(grabs.Holders(55, 0x40), (TClients{}));
  // One key under every modifier state, of a grab under AnyModifier too.
  take(UngrabKey(38, 0x8000), 2);
  EXPECT_EQ(grabs.Holders(38, 0x0), (TClients{}));
  take(PassiveUngrab(40, 0, 1, {any}), 4);
  EXPECT_EQ(grabs.Holders(40, 0x8), (TClients{}));
  // Taken again after a release.
  take(GrabKey(28, 0xE), 1);
  EXPECT_EQ(grabs.Holders(28, 0xE), (TClients{1}));
}

}  // namespace
}  // namespace qv::platform::x11
