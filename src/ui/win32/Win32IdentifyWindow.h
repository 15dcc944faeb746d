#pragma once
// The identification dialog drawn with the common controls: a modeless window
// owned by the main window, listing each press with the program that received
// it. While it is open a timer asks the controller for new presses; closing it
// tells the controller, which ends the watch.

#include <windows.h>

#include <functional>
#include <string>

#include "ui/MainView.h"
#include "ui/win32/Win32Gui.h"

namespace qv::ui::win32 {

class TIdentifyWindow {
 public:
  struct TEvents {
    std::function<void()> Tick;
    std::function<void(bool)> KeepFromActingChanged;
    std::function<void()> Closed;
  };
  // Creates and shows the window. Throws when it cannot be created.
  TIdentifyWindow(HINSTANCE instance, HWND owner, const TIdentifyDialogRequest& request, TEvents events);
  // Destroys the window, if still open, without telling the controller.
  ~TIdentifyWindow();
  TIdentifyWindow(const TIdentifyWindow&) = delete;
  TIdentifyWindow& operator=(const TIdentifyWindow&) = delete;

  // False once the user closed it.
  bool IsOpen() const { return FWindow != nullptr; }
  HWND Handle() const { return FWindow; }
  HWND List() const { return FList; }
  HWND KeepBox() const { return FKeep; }
  void BringToFront();
  void PutRowFirst(const TIdentifyRow& row, int replaces);
  void SetStatus(const std::string& text);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls(const TIdentifyDialogRequest& request);
  void Layout();

  HWND FWindow = nullptr;
  HWND FExplanation = nullptr;
  HWND FList = nullptr;
  HWND FKeep = nullptr;
  HWND FStatus = nullptr;
  HWND FClose = nullptr;
  TEvents FEvents;
  UINT FDpi = 96;
  TFonts FFonts;
  bool FOffersKeep = false;
};

}  // namespace qv::ui::win32
