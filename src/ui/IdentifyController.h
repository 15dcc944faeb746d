#pragma once
// The identification dialog's behaviour, whatever toolkit draws it: the press
// watch runs while the dialog is open, each press becomes a row of the dialog
// and goes to the window's record of holders, and closing the dialog ends the
// watch. Nothing is watched before the user asks, and nothing after.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PressWatch.h"
#include "ui/MainView.h"

namespace qv::ui {

class TIdentifyController {
 public:
  // Pressed: a press was seen (after its row was added). Changed: the watch
  // started or ended.
  struct TEvents {
    std::function<void(const platform::TObservedPress&)> Pressed;
    std::function<void()> Changed;
  };
  TIdentifyController(IMainView& view, TEvents events) : FView(view), FEvents(std::move(events)) {}
  TIdentifyController(const TIdentifyController&) = delete;
  TIdentifyController& operator=(const TIdentifyController&) = delete;

  // Starts the watch and opens the dialog, or brings the open one to the
  // front. Throws Exception saying why when the system cannot be watched;
  // the watch must outlive the dialog.
  void Open(platform::IPressWatch& watch, const std::string& title);
  // The window closes: the dialog closes and the watch ends with it.
  void Close();
  bool Active() const { return FObserver != nullptr; }

  // --- the dialog's events
  // Takes the presses seen since the last tick into the dialog and the record.
  void Tick();
  // The check box changed: the observation starts again with it.
  void KeepFromActingChanged(bool keep);
  // The dialog was closed: the observation ends with it.
  void Closed();

 private:
  // Throws what the system says when it cannot be observed.
  void Start();
  void Stop();
  void Seen(const platform::TObservedPress& press);

  IMainView& FView;
  TEvents FEvents;
  platform::IPressWatch* FWatch = nullptr;
  std::unique_ptr<platform::IPressObserver> FObserver;
  bool FKeepFromActing = true;
  // The combinations of the dialog's rows, top first.
  std::vector<std::string> FShown;
};

}  // namespace qv::ui
