#include "ui/IdentifyController.h"

#include <cctype>
#include <chrono>

#include "model/HotkeyText.h"
#include "model/OwnerText.h"
#include "model/clsKey.h"
#include "platform/Exception.h"

namespace qv::ui {

namespace {

std::string Capitalized(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

std::string Explanation(bool canKeepFromActing, const std::string& cannotSee) {
  std::string text = "Press the combinations to identify. " + PressWatchText("while this window is open") +
                     "; closing this window ends the watch.";
  // Where the holder can be kept from acting, the check box says whether it is.
  if (!canKeepFromActing) text += " " + Capitalized(HolderActsText(false, false)) + ".";
  if (!cannotSee.empty()) text += " " + Capitalized(cannotSee) + ".";
  return text;
}

}  // namespace

void TIdentifyController::Open(platform::IPressWatch& watch, const std::string& title) {
  FWatch = &watch;
  if (!Active()) Start();
  TIdentifyDialogRequest request;
  request.Title = title;
  request.OffersKeepFromActing = FWatch->CanKeepHoldersFromActing();
  request.KeepFromActing = FKeepFromActing;
  request.Explanation = Explanation(request.OffersKeepFromActing, FObserver->CannotSee());
  FView.ShowIdentifyDialog(request);
  const std::string notice = FObserver->Notice();
  FView.SetIdentifyStatus(notice.empty() ? "Waiting for a press..." : notice);
  FEvents.Changed();
}

void TIdentifyController::Start() {
  platform::TObserveOptions options;
  options.KeepHolderFromActing = FKeepFromActing;
  try {
    FObserver = FWatch->ObservePresses(options);
  } catch (const platform::EObservationUnavailable& e) {
    throw Exception(std::string("Cannot identify by pressing: ") + e.what());
  }
}

void TIdentifyController::Stop() {
  FObserver.reset();
  FEvents.Changed();
}

void TIdentifyController::Close() {
  if (!Active()) return;
  FView.CloseIdentifyDialog();
  Stop();
}

void TIdentifyController::Tick() {
  // Whatever came since the last tick, but never so much that the window stops answering.
  for (int taken = 0; FObserver && taken < 64; ++taken) {
    std::optional<platform::TObservedPress> press;
    try {
      press = FObserver->NextPress(std::chrono::milliseconds(0));
    } catch (const std::exception& e) {
      Stop();
      FView.SetIdentifyStatus(std::string("The watch ended: ") + e.what());
      return;
    }
    if (!press) return;
    Seen(*press);
  }
}

void TIdentifyController::Seen(const platform::TObservedPress& press) {
  const TModChord chord = ModChordOf(press.Hotkey.Modifiers);
  const int keyCode = static_cast<int>(press.Hotkey.KeyCode);
  TIdentifyRow cells;
  cells[0] = CombinationText(chord, keyCode);
  if (press.TakenByHook) {
    cells[4] = HookTakenText;
  } else if (press.Held) {
    cells[1] = NamedHolderProgram(press.Holder);
    cells[2] = press.Holder.Pid > 0 ? std::to_string(press.Holder.Pid) : std::string();
    cells[3] = press.Holder.Path;
    cells[4] = NamedByText(press.Holder.NamedBy);
  } else {
    cells[4] = NotHeldPressText;
  }
  FView.AddIdentifyRow(cells);
  FView.SetIdentifyStatus(FObserver->Notice());
  FEvents.Pressed(press);
}

void TIdentifyController::KeepFromActingChanged(bool keep) {
  if (keep == FKeepFromActing) return;
  FKeepFromActing = keep;
  if (!Active()) return;
  // The hook is set anew with the other setting; presses in between are lost.
  FObserver.reset();
  try {
    Start();
  } catch (const std::exception& e) {
    FView.SetIdentifyStatus(e.what());
    FEvents.Changed();
  }
}

void TIdentifyController::Closed() { Stop(); }

}  // namespace qv::ui
