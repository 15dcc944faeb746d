#include "platform/x11/RecordedProtocol.h"

#include <algorithm>
#include <cstring>

namespace qv::platform::x11 {

namespace {

// The number at the offset; the caller has checked that the bytes hold it.
template <typename T>
T Read(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

constexpr std::size_t CoreGrabKeySize = 16;
constexpr std::size_t CoreUngrabKeySize = 12;
constexpr std::size_t XInput2PassiveGrabSize = 32;
constexpr std::size_t XInput2PassiveUngrabSize = 20;
// An xXIDeviceEvent up to and with its group.
constexpr std::size_t XInput2DeviceEventSize = 80;
constexpr std::size_t XInput2EffectiveModifiers = 72;
constexpr std::uint16_t CoreAnyModifier = 0x8000;

// Extensions have the major opcodes from 128 on: a lower one stands for none.
bool IsExtension(std::uint8_t opcode) { return opcode >= 128; }

std::uint32_t ModifierSet(std::uint16_t core) { return core == CoreAnyModifier ? AnyModifierSet : core; }

}  // namespace

void ForEachRecordedEvent(std::span<const std::uint8_t> batch,
                          const std::function<void(std::span<const std::uint8_t>)>& take) {
  for (std::size_t at = 0; batch.size() - at >= RecordedEventSize; at += RecordedEventSize) {
    take(batch.subspan(at, RecordedEventSize));
  }
}

void ForEachRecordedRequest(std::span<const std::uint8_t> batch,
                            const std::function<void(std::span<const std::uint8_t>)>& take) {
  std::vector<std::uint8_t> unbig;
  for (std::size_t at = 0; batch.size() - at >= 4;) {
    const std::span<const std::uint8_t> rest = batch.subspan(at);
    const std::uint16_t words = Read<std::uint16_t>(rest, 2);
    if (words != 0) {
      if (words * std::size_t{4} > rest.size()) return;
      take(rest.first(words * std::size_t{4}));
      at += words * std::size_t{4};
      continue;
    }
    // A big request: its length, with the extra field, follows the header.
    if (rest.size() < 8) return;
    const std::uint32_t bigWords = Read<std::uint32_t>(rest, 4);
    if (bigWords < 2 || bigWords > rest.size() / 4) return;
    unbig.assign(rest.begin(), rest.begin() + 4);
    unbig.insert(unbig.end(), rest.begin() + 8, rest.begin() + bigWords * std::size_t{4});
    take(unbig);
    at += bigWords * std::size_t{4};
  }
}

std::optional<TRecordedKeyPress> DecodeDeliveredKeyPress(std::span<const std::uint8_t> event, std::uint8_t xinput) {
  if (event.size() < RecordedEventSize) return std::nullopt;
  TRecordedKeyPress press;
  press.Synthetic = (event[0] & 0x80) != 0;
  const std::uint8_t type = event[0] & 0x7F;
  if (type == CoreKeyPressType) {
    press.KeyCode = event[1];
    press.Time = Read<std::uint32_t>(event, 4);
    press.Window = Read<std::uint32_t>(event, 12);
    press.State = Read<std::uint16_t>(event, 28);
    return press;
  }
  if (type != GenericEventType || !IsExtension(xinput) || event[1] != xinput) return std::nullopt;
  if (Read<std::uint16_t>(event, 8) != XInput2KeyPressType) return std::nullopt;
  const std::uint32_t keyCode = Read<std::uint32_t>(event, 16);
  if (keyCode > 0xFF) return std::nullopt;
  press.XInput2 = true;
  press.KeyCode = static_cast<std::uint8_t>(keyCode);
  press.Device = Read<std::uint16_t>(event, 10);
  press.Time = Read<std::uint32_t>(event, 12);
  press.Window = Read<std::uint32_t>(event, 24);
  // The whole event, where it is all there: its length counts past 32 bytes.
  const std::uint64_t length = RecordedEventSize + std::uint64_t{Read<std::uint32_t>(event, 4)} * 4;
  if (length >= XInput2DeviceEventSize && event.size() >= length) {
    // The effective modifiers are base, latched and locked together, as the
    // core state has them; the lowest eight bits are the core modifiers.
    press.State = static_cast<std::uint16_t>(Read<std::uint32_t>(event, XInput2EffectiveModifiers) & 0xFF);
  }
  return press;
}

std::optional<TRecordedKeyPress> DecodeDeviceKeyPress(std::span<const std::uint8_t> event,
                                                      std::uint8_t deviceKeyPress) {
  if (event.size() < RecordedEventSize || deviceKeyPress == 0) return std::nullopt;
  if ((event[0] & 0x7F) != deviceKeyPress) return std::nullopt;
  TRecordedKeyPress press;
  press.Synthetic = (event[0] & 0x80) != 0;
  press.KeyCode = event[1];
  press.Time = Read<std::uint32_t>(event, 4);
  press.Window = Read<std::uint32_t>(event, 12);
  press.State = Read<std::uint16_t>(event, 28);
  // The top bit says that valuator events follow.
  press.Device = event[31] & 0x7F;
  return press;
}

std::optional<TKeyGrabRequest> DecodeKeyGrabRequest(std::span<const std::uint8_t> request, std::uint8_t xinput) {
  if (request.size() < 4) return std::nullopt;
  TKeyGrabRequest decoded;
  const std::uint8_t major = request[0];
  if (major == CoreGrabKeyOpcode) {
    if (request.size() < CoreGrabKeySize) return std::nullopt;
    decoded.KeyCode = request[10];
    decoded.Modifiers = {ModifierSet(Read<std::uint16_t>(request, 8))};
    return decoded;
  }
  if (major == CoreUngrabKeyOpcode) {
    if (request.size() < CoreUngrabKeySize) return std::nullopt;
    decoded.Release = true;
    decoded.KeyCode = request[1];
    decoded.Modifiers = {ModifierSet(Read<std::uint16_t>(request, 8))};
    return decoded;
  }
  if (!IsExtension(xinput) || major != xinput) return std::nullopt;
  decoded.XInput2 = true;
  std::size_t modifiersAt = 0;
  std::uint16_t count = 0;
  std::uint32_t detail = 0;
  if (request[1] == XInput2PassiveGrabMinor) {
    if (request.size() < XInput2PassiveGrabSize || request[26] != XInput2GrabTypeKeycode) return std::nullopt;
    detail = Read<std::uint32_t>(request, 16);
    decoded.Device = Read<std::uint16_t>(request, 20);
    count = Read<std::uint16_t>(request, 22);
    modifiersAt = XInput2PassiveGrabSize + Read<std::uint16_t>(request, 24) * std::size_t{4};
  } else if (request[1] == XInput2PassiveUngrabMinor) {
    if (request.size() < XInput2PassiveUngrabSize || request[16] != XInput2GrabTypeKeycode) return std::nullopt;
    decoded.Release = true;
    detail = Read<std::uint32_t>(request, 8);
    decoded.Device = Read<std::uint16_t>(request, 12);
    count = Read<std::uint16_t>(request, 14);
    modifiersAt = XInput2PassiveUngrabSize;
  } else {
    return std::nullopt;
  }
  if (detail > 0xFF) return std::nullopt;
  if (modifiersAt > request.size() || (request.size() - modifiersAt) / 4 < count) return std::nullopt;
  decoded.KeyCode = static_cast<std::uint8_t>(detail);
  for (std::uint16_t i = 0; i < count; ++i) {
    decoded.Modifiers.push_back(Read<std::uint32_t>(request, modifiersAt + i * std::size_t{4}));
  }
  return decoded;
}

void TRecordedGrabs::Take(const TKeyGrabRequest& request, std::uint32_t client) {
  if (!request.Release) {
    for (const std::uint32_t modifiers : request.Modifiers) {
      FGrabs[{request.XInput2, request.Device, request.KeyCode, modifiers}].insert(client);
    }
    return;
  }
  for (auto& [grab, holders] : FGrabs) {
    if (grab.XInput2 != request.XInput2 || grab.Device != request.Device) continue;
    if (request.KeyCode != AnyKeyCode && grab.KeyCode != request.KeyCode) continue;
    const bool released = std::any_of(request.Modifiers.begin(), request.Modifiers.end(), [&grab](std::uint32_t set) {
      return set == AnyModifierSet || set == grab.Modifiers;
    });
    if (released) holders.erase(client);
  }
}

std::set<std::uint32_t> TRecordedGrabs::Holders(std::uint8_t keyCode, std::uint16_t mask) const {
  std::set<std::uint32_t> clients;
  for (const auto& [grab, holders] : FGrabs) {
    const bool key = grab.KeyCode == keyCode || grab.KeyCode == AnyKeyCode;
    const bool modifiers = grab.Modifiers == mask || grab.Modifiers == AnyModifierSet;
    if (key && modifiers) clients.insert(holders.begin(), holders.end());
  }
  return clients;
}

}  // namespace qv::platform::x11
