// What the RECORD extension hands over from an X server, which other programs'
// requests and events fill: the first byte is XInput's major opcode, the
// second the type of its DeviceKeyPress events, the rest one batch, read
// both as events and as requests. Whatever the bytes, every event is 32 bytes
// of the batch, every request lies within the batch (a big one less its extra
// length field), a key press and a key grab carry a key code a key can have,
// a grab no more modifier sets than its bytes hold, and a grab written out
// again reads back the same.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "platform/x11/RecordedProtocol.h"

using namespace qv::platform::x11;

namespace {

// The request as a client would send it: an XIPassiveGrabDevice or
// XIPassiveUngrabDevice, a GrabKey or an UngrabKey.
std::vector<std::uint8_t> Written(const TKeyGrabRequest& Request, std::uint8_t XInput) {
  std::vector<std::uint8_t> Bytes;
  const auto Put = [&Bytes](std::size_t At, const auto Value) {
    if (Bytes.size() < At + sizeof Value) Bytes.resize(At + sizeof Value);
    std::memcpy(Bytes.data() + At, &Value, sizeof Value);
  };
  const auto Count = static_cast<std::uint16_t>(Request.Modifiers.size());
  if (!Request.XInput2) {
    const std::uint32_t Set = Request.Modifiers.empty() ? 0 : Request.Modifiers[0];
    const auto Core = static_cast<std::uint16_t>(Set == AnyModifierSet ? 0x8000 : Set);
    Put(0, Request.Release ? CoreUngrabKeyOpcode : CoreGrabKeyOpcode);
    Put(8, Core);
    if (Request.Release) {
      Put(1, Request.KeyCode);
      Put(10, std::uint16_t{0});
    } else {
      Put(10, Request.KeyCode);
      Put(12, std::uint32_t{0});
    }
  } else if (Request.Release) {
    Put(0, XInput);
    Put(1, XInput2PassiveUngrabMinor);
    Put(8, std::uint32_t{Request.KeyCode});
    Put(12, Request.Device);
    Put(14, Count);
    Put(16, XInput2GrabTypeKeycode);
    Put(18, std::uint16_t{0});
    for (std::uint16_t i = 0; i < Count; ++i) Put(20 + 4 * std::size_t{i}, Request.Modifiers[i]);
  } else {
    Put(0, XInput);
    Put(1, XInput2PassiveGrabMinor);
    Put(16, std::uint32_t{Request.KeyCode});
    Put(20, Request.Device);
    Put(22, Count);
    Put(24, std::uint16_t{1});
    Put(26, XInput2GrabTypeKeycode);
    Put(32, std::uint32_t{0xC});
    for (std::uint16_t i = 0; i < Count; ++i) Put(36 + 4 * std::size_t{i}, Request.Modifiers[i]);
  }
  Put(2, static_cast<std::uint16_t>(Bytes.size() / 4));
  return Bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  const std::uint8_t XInput = Data[0];
  const std::uint8_t DeviceKeyPress = Data[1];
  const std::span<const std::uint8_t> Batch(Data + 2, Size - 2);

  std::size_t Events = 0;
  ForEachRecordedEvent(Batch, [&](std::span<const std::uint8_t> Event) {
    QV_FUZZ_CHECK(Event.size() == RecordedEventSize);
    QV_FUZZ_CHECK(Event.data() == Batch.data() + Events * RecordedEventSize);
    ++Events;
    if (const auto Press = DecodeDeliveredKeyPress(Event, XInput)) {
      std::uint32_t Detail = Event[1];
      if (Press->XInput2) std::memcpy(&Detail, Event.data() + 16, sizeof Detail);
      QV_FUZZ_CHECK(Press->KeyCode == Detail);
      // RECORD keeps 32 bytes: an XInput 2 press never has its modifiers then.
      QV_FUZZ_CHECK(!Press->XInput2 || (!Press->State && XInput >= 128 && Event[1] == XInput));
      QV_FUZZ_CHECK(Press->XInput2 || Press->State);
    }
    if (const auto Press = DecodeDeviceKeyPress(Event, DeviceKeyPress)) {
      QV_FUZZ_CHECK(Press->Device <= 0x7F && Press->State && !Press->XInput2);
    }
  });
  QV_FUZZ_CHECK(Events == Batch.size() / RecordedEventSize);

  // Whole events, even XInput 2 ones whose length the bytes hold.
  if (const auto Press = DecodeDeliveredKeyPress(Batch, XInput); Press && Press->XInput2 && Press->State) {
    QV_FUZZ_CHECK(Batch.size() >= 80 && *Press->State <= 0xFF);
  }

  std::size_t Requests = 0;
  ForEachRecordedRequest(Batch, [&](std::span<const std::uint8_t> Request) {
    ++Requests;
    QV_FUZZ_CHECK(Request.size() >= 4 && Request.size() <= Batch.size());
    QV_FUZZ_CHECK(Request.size() % 4 == 0);
    const auto Grab = DecodeKeyGrabRequest(Request, XInput);
    if (!Grab) return;
    QV_FUZZ_CHECK(Grab->Modifiers.size() <= Request.size() / 4);
    QV_FUZZ_CHECK(Grab->XInput2 || (Grab->Modifiers.size() == 1 && Grab->Device == 0));
    QV_FUZZ_CHECK(Grab->XInput2 == (XInput >= 128 && Request[0] == XInput));
    const std::vector<std::uint8_t> Again = Written(*Grab, XInput);
    const auto Read = DecodeKeyGrabRequest(Again, XInput);
    QV_FUZZ_CHECK(Read && *Read == *Grab);
  });
  QV_FUZZ_CHECK(Requests <= Batch.size() / 4);
  return 0;
}
