// The Windows window's wiring: a real TMainWindow, created over the controller
// as the program creates it, with the probe, the key names and the system
// faked. Key presses go through the window's own message-loop hook, list and
// header notifications through the controls themselves, and what the
// controller decides is read back from the controls. The behaviour itself is
// tested with the controller.

#include "ui/win32/Win32MainWindow.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ConfigAt.h"
#include "fakes/FakeInput.h"
#include "common/TempFolder.h"
#include "config/clsCmdLineReader.h"
#include "config/gfFileVersionInfo.h"
#include "model/clsKey.h"
#include "model/ResultsText.h"
#include "persist/clsConfig.h"
#include "platform/win32/WideString.h"
#include "fakes/FakePlatform.h"
#include "ui/dmMaster.h"
#include "ui/frmQVmain.h"

namespace qv::ui::win32 {
namespace {

namespace fs = std::filesystem;
using platform::win32::Narrow;
using platform::win32::Widen;
using qv::testing::TConfigAt;
using qv::fakes::TFakeKeyboardLayout;
using qv::fakes::TFakeProbe;
using qv::testing::TTempFolder;

// What the program's entry point sets up before its window: the common
// controls, and COM for the pictures.
class TWindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    FCom = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  }
  void TearDown() override {
    if (SUCCEEDED(FCom)) CoUninitialize();
  }

 private:
  HRESULT FCom = E_FAIL;
};

const auto* const Environment = ::testing::AddGlobalTestEnvironment(new TWindowEnvironment);

using TRows = std::vector<std::vector<std::string>>;

// What a menu item draws: the texts it writes, joined by tabs (the caption,
// then the shortcut), and whether it draws a picture. The window draws its
// menu items itself and gives them no text of their own, so what they show
// is read from a recording of that drawing.
struct TDrawnItem {
  std::wstring Text;
  bool Picture = false;
};

int CALLBACK CollectDrawing(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  auto& drawn = *reinterpret_cast<TDrawnItem*>(data);
  if (record->iType == EMR_EXTTEXTOUTW) {
    const auto& text = reinterpret_cast<const EMREXTTEXTOUTW&>(*record);
    const auto* chars =
        reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + text.emrtext.offString);
    if (!drawn.Text.empty()) drawn.Text += L'\t';
    drawn.Text.append(chars, text.emrtext.nChars);
  }
  if (record->iType == EMR_ALPHABLEND) drawn.Picture = true;
  return 1;
}

// The item as the window draws it when the menu opens, recorded in a metafile.
TDrawnItem DrawMenuItem(HWND window, HMENU menu, UINT position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_STATE | MIIM_DATA;
  EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info));
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
  ReleaseDC(nullptr, screen);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_MENU;
  item.itemID = info.wID;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = ((info.fState & MFS_CHECKED) ? ODS_CHECKED : 0) |
                   ((info.fState & MFS_DISABLED) ? ODS_GRAYED | ODS_DISABLED : 0) | ODS_NOACCEL;
  item.hwndItem = reinterpret_cast<HWND>(menu);
  item.hDC = dc;
  item.rcItem = {0, 0, 480, 24};
  item.itemData = info.dwItemData;
  SendMessageW(window, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  const HENHMETAFILE drawing = CloseEnhMetaFile(dc);
  TDrawnItem drawn;
  EnumEnhMetaFile(nullptr, drawing, CollectDrawing, &drawn, nullptr);
  DeleteEnhMetaFile(drawing);
  return drawn;
}

struct TControlSearch {
  const wchar_t* ClassName;
  std::vector<HWND> Found;
};

BOOL CALLBACK CollectControl(HWND child, LPARAM data) {
  auto& search = *reinterpret_cast<TControlSearch*>(data);
  wchar_t name[64] = {};
  GetClassNameW(child, name, 64);
  if (lstrcmpiW(name, search.ClassName) == 0) search.Found.push_back(child);
  return TRUE;
}

std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
  return text;
}

// Public, for the cases of the shortcut table.
class Win32MainWindowTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(Temp / "Documents");
    System.FolderPath = Temp.Text("Documents");
    const std::string exe = Temp.Text("Quorvel.exe");
    Settings = std::make_unique<TProgramSettings>([&] {
      auto config = TAppConfig::Create<TConfigAt>(false, exe);
      config->CmdLineReader().ReadCommandLine({exe, "/portable"});
      config->Initialize();
      return config;
    });
    // As the program starts: the window, the controller over it, the controls.
    Window = std::make_unique<TMainWindow>(GetModuleHandleW(nullptr));
    Form = std::make_unique<TFormMain>(*Window);
    Form->SetProbeSession(&Session);
    Window->Create(*Form);
    Form->FormCreate();
    for (HWND list : Controls(WC_LISTVIEWW)) {
      (GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDATA ? Hotkeys : Groups) = list;
    }
    ASSERT_TRUE(Hotkeys && Groups) << "the results list and the key groups list";
    const std::vector<HWND> status = Controls(STATUSCLASSNAMEW);
    ASSERT_EQ(status.size(), 1u);
    Status = status[0];
  }

  void TearDown() override {
    // In the program's order: the controller goes before its window.
    Form.reset();
    Window.reset();
    Settings.reset();
    FreeMasterDataModule();
  }

  // The window's controls of a window class.
  std::vector<HWND> Controls(const wchar_t* className) const {
    TControlSearch search{className, {}};
    EnumChildWindows(Window->Handle(), CollectControl, reinterpret_cast<LPARAM>(&search));
    return search.Found;
  }

  HWND Help() const { return Controls(WC_EDITW).at(0); }

  // Runs the program's message loop until nothing is left to do.
  void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (Window->PreTranslateMessage(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // A key pressed on a control while the modifiers are held, delivered as
  // the system delivers it: posted to the control, through the program's loop.
  void Press(HWND control, std::uint16_t modifiers, UINT key) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const auto hold = [&](std::initializer_list<int> codes, bool down) {
      for (int code : codes) keys[code] = down ? 0x80 : 0;
    };
    hold({VK_CONTROL, VK_LCONTROL}, modifiers & MOD_CONTROL);
    hold({VK_MENU, VK_LMENU}, modifiers & MOD_ALT);
    hold({VK_SHIFT, VK_LSHIFT}, modifiers & MOD_SHIFT);
    SetKeyboardState(keys);
    const UINT down = (modifiers & MOD_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(control, down, key, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageW(control, down + 1, key, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
    Pump();
    hold({VK_CONTROL, VK_LCONTROL, VK_MENU, VK_LMENU, VK_SHIFT, VK_LSHIFT}, false);
    SetKeyboardState(keys);
  }

  // A click on a column header of the results list, as the mouse makes it.
  void ClickHeader(int column) {
    const HWND header = ListView_GetHeader(Hotkeys);
    RECT r{};
    ASSERT_TRUE(Header_GetItemRect(header, column, &r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
    Pump();
  }

  // Alt+Ctrl and Win with the letters and function keys: 100 rows, of which
  // the probe holds Ctrl+Alt+T and Win+F12.
  void ChooseTwoChordsAndTwoGroups() {
    Form->SetModChords(TModChords{mcAltCtrl, mcWin});
    Form->SetKeyGroups(TKeyGroups{kgAlpha, kgFunc});
  }

  // The rows as the results list shows them, cell by cell.
  TRows ShownRows() const {
    TRows rows;
    const int count = ListView_GetItemCount(Hotkeys);
    for (int row = 0; row < count; ++row) {
      rows.emplace_back();
      for (int column = 0; column < ResultColumnCount; ++column) {
        wchar_t text[256] = {};
        ListView_GetItemText(Hotkeys, row, column, text, 256);
        rows.back().push_back(Narrow(text));
      }
    }
    return rows;
  }

  TRows ControllerRows() const {
    TRows rows;
    for (const TResultRow& row : Form->ResultRows()) rows.emplace_back(row.begin(), row.end());
    return rows;
  }

  int SortMarker(int column) const {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(ListView_GetHeader(Hotkeys), column, &item);
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
  }

  // A status bar field's text, and whether it is drawn without borders.
  std::pair<std::wstring, bool> StatusField(int field) const {
    const LRESULT info = SendMessageW(Status, SB_GETTEXTLENGTHW, field, 0);
    std::wstring text(LOWORD(info), L'\0');
    SendMessageW(Status, SB_GETTEXTW, field, reinterpret_cast<LPARAM>(text.data()));
    return {text, (HIWORD(info) & SBT_NOBORDERS) != 0};
  }

  std::vector<int> StatusEdges() const {
    std::vector<int> edges(static_cast<std::size_t>(SendMessageW(Status, SB_GETPARTS, 0, 0)));
    SendMessageW(Status, SB_GETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    return edges;
  }

  bool HasGridlines(HWND list) const { return (ListView_GetExtendedListViewStyle(list) & LVS_EX_GRIDLINES) != 0; }

  // The main menu holds the items of the shared menu layout, each showing its
  // action as the controller has it now: state, mark, caption, shortcut, picture.
  void ExpectMainMenuShowsTheActions() const {
    const HMENU main = GetMenu(Window->Handle());
    ASSERT_TRUE(main);
    const std::vector<TMenuItem>& layout = MenuItems(MainMenu);
    ASSERT_EQ(GetMenuItemCount(main), static_cast<int>(layout.size()));
    for (UINT i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(Narrow(MenuText(main, i)), layout[i].Caption);
      const HMENU sub = GetSubMenu(main, static_cast<int>(i));
      ASSERT_TRUE(sub) << layout[i].Caption;
      UINT position = 0;
      for (const TMenuItem& item : layout[i].Items) {
        if (item.Kind == TMenuItem::Action && Form->Action(item.ActionId).Hidden) continue;
        const UINT at = position++;
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoW(sub, at, TRUE, &info)) << layout[i].Caption << " item " << at;
        if (item.Kind == TMenuItem::Separator) {
          EXPECT_TRUE(info.fType & MFT_SEPARATOR) << layout[i].Caption << " item " << at;
          continue;
        }
        const TAction& action = Form->Action(item.ActionId);
        SCOPED_TRACE(action.Caption);
        EXPECT_EQ(info.wID, CommandId(item.ActionId));
        EXPECT_EQ((info.fState & MFS_DISABLED) == 0, action.Enabled);
        EXPECT_EQ((info.fState & MFS_CHECKED) != 0, action.Checked);
        EXPECT_EQ((info.fType & MFT_RADIOCHECK) != 0, action.GroupIndex != 0);
        const TDrawnItem drawn = DrawMenuItem(Window->Handle(), sub, at);
        const std::string shortCut = ActionShortCutText(action.ShortCut);
        EXPECT_EQ(Narrow(drawn.Text), StripAccelerator(action.Caption) + (shortCut.empty() ? "" : "\t" + shortCut));
        const TSmallImage picture = item.ImageOverride != siNone ? item.ImageOverride : action.ImageIndex;
        EXPECT_EQ(drawn.Picture, picture != siNone);
      }
      EXPECT_EQ(GetMenuItemCount(sub), static_cast<int>(position)) << layout[i].Caption;
    }
  }

  TTempFolder Temp;
  fakes::TFakeSystem System;
  fakes::TSystemGuard SystemGuard{&System};
  TFakeKeyboardLayout Layout{qv::fakes::UsPunctuationNames()};
  TFakeProbe Probe{{HotkeyOf(mcAltCtrl, 'T'), HotkeyOf(mcWin, 0x7B)}};
  TProbeSession Session{Probe.Probes()};
  std::unique_ptr<TProgramSettings> Settings;
  std::unique_ptr<TMainWindow> Window;
  std::unique_ptr<TFormMain> Form;
  HWND Hotkeys = nullptr;
  HWND Groups = nullptr;
  HWND Status = nullptr;
};

// ------------------------------------------------------------------ menus

TEST_F(Win32MainWindowTest, TheMenusShowTheActionsAsTheControllerChangesThem) {
  ChooseTwoChordsAndTwoGroups();
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"at start: the result commands are disabled, Show All is marked, F5 is on Show Only Active", [] {}},
      {"after a test run: the result commands are enabled", [&] { Form->Execute(aTestHotkeys); }},
      {"showing only active: its mark, and F5 on Show Only Inactive",
       [&] { Form->Execute(aHotkeyListShowOnlyActive); }},
      {"with grid lines: Show Gridlines is marked", [&] { Form->Execute(aShowGridlines); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    ExpectMainMenuShowsTheActions();
  }
  // The steps did change what the menus must show.
  EXPECT_TRUE(Form->Action(aHotkeyListCopy).Enabled);
  EXPECT_TRUE(Form->Action(aHotkeyListShowOnlyActive).Checked);
  EXPECT_EQ(Form->Action(aHotkeyListShowOnlyInactive).ShortCut, (TActionShortCut{0, VK_F5_CODE}));
  EXPECT_TRUE(Form->Action(aShowGridlines).Checked);
}

// ------------------------------------------------------------- shortcuts

// A key pressed on a control of the window, and what the controller shows
// afterwards. Every case starts with two chords and two key groups ticked.
struct TKeyCase {
  const char* Name;
  std::function<void(Win32MainWindowTest&)> Before;
  std::uint16_t Modifiers;
  UINT Key;
  // Which control has the key: the results list, unless the case says.
  std::function<HWND(Win32MainWindowTest&)> Target;
  std::function<void(Win32MainWindowTest&)> Expect;
};

void PrintTo(const TKeyCase& key, std::ostream* out) { *out << key.Name; }

class Win32MainWindowKeyTest : public Win32MainWindowTest, public ::testing::WithParamInterface<TKeyCase> {};

void RunTest(Win32MainWindowTest& t) { t.Form->Execute(aTestHotkeys); }

const TKeyCase KeyCases[] = {
    {"F9_RunsTheTest", nullptr, 0, VK_F9, nullptr,
     [](Win32MainWindowTest& t) {
       EXPECT_EQ(t.Form->ResultRows().size(), 100u);
       EXPECT_EQ(ListView_GetItemCount(t.Hotkeys), 100);
       EXPECT_EQ(t.Probe.Asked.size(), 100u);
     }},
    {"F5_ShowsOnlyTheActiveRows", RunTest, 0, VK_F5, nullptr,
     [](Win32MainWindowTest& t) {
       EXPECT_EQ(t.Form->ShowActiveFilter(), afShowOnlyActive);
       EXPECT_EQ(ListView_GetItemCount(t.Hotkeys), 2);
     }},
    {"CtrlG_ShowsTheGridLines", nullptr, MOD_CONTROL, 'G', nullptr,
     [](Win32MainWindowTest& t) {
       EXPECT_TRUE(t.Form->ShowGridlines());
       EXPECT_TRUE(t.HasGridlines(t.Hotkeys));
     }},
    {"Ctrl3_TicksTheThreeKeyChords", nullptr, MOD_CONTROL, '3', nullptr,
     [](Win32MainWindowTest& t) {
       EXPECT_EQ(t.Form->ModChords(),
                 (TModChords{mcWin, mcAltCtrl, mcAltCtrlShift, mcAltCtrlWin, mcAltShiftWin, mcCtrlShiftWin}));
     }},
    {"CtrlA_SelectsEveryRow", RunTest, MOD_CONTROL, 'A', nullptr,
     [](Win32MainWindowTest& t) { EXPECT_EQ(ListView_GetSelectedCount(t.Hotkeys), 100u); }},
    {"CtrlC_CopiesTheSelectedRows",
     [](Win32MainWindowTest& t) {
       RunTest(t);
       t.Form->Execute(aHotkeyListSelectAll);
       // Whatever an earlier run left there goes.
       ASSERT_TRUE(OpenClipboard(nullptr));
       EmptyClipboard();
       CloseClipboard();
     },
     MOD_CONTROL, 'C', nullptr,
     [](Win32MainWindowTest& t) {
       std::vector<std::string> lines;
       for (const auto& row : t.ControllerRows()) lines.push_back(JoinResultCells(row));
       std::wstring copied;
       ASSERT_TRUE(OpenClipboard(nullptr));
       if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
         if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
           copied = text;
           GlobalUnlock(data);
         }
       }
       CloseClipboard();
       EXPECT_EQ(Narrow(copied), ResultLinesToText(lines));
     }},
    // The help text keeps its own edit keys: there Ctrl+A is not Select All of the rows.
    {"CtrlA_InTheHelpTextStaysWithTheText",
     [](Win32MainWindowTest& t) {
       RunTest(t);
       t.Window->SetActivePage(TPage::tabAbout);
       SetFocus(t.Help());
       ASSERT_EQ(GetFocus(), t.Help());
     },
     MOD_CONTROL, 'A', [](Win32MainWindowTest& t) { return t.Help(); },
     [](Win32MainWindowTest& t) { EXPECT_EQ(ListView_GetSelectedCount(t.Hotkeys), 0u); }},
};

TEST_P(Win32MainWindowKeyTest, RunsItsCommand) {
  const TKeyCase& key = GetParam();
  ChooseTwoChordsAndTwoGroups();
  if (key.Before) key.Before(*this);
  Press(key.Target ? key.Target(*this) : Hotkeys, key.Modifiers, key.Key);
  key.Expect(*this);
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, Win32MainWindowKeyTest, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<TKeyCase>& info) { return std::string(info.param.Name); });

// ------------------------------------------------------------ results list

TEST_F(Win32MainWindowTest, TheResultsListAsksForTheCellsOfTheControllersRows) {
  ChooseTwoChordsAndTwoGroups();
  Form->Execute(aTestHotkeys);
  ASSERT_EQ(Form->ResultRows().size(), 100u);
  EXPECT_EQ(ShownRows(), ControllerRows());
  EXPECT_EQ(ShownRows()[0][clKey], "A");

  // A header click sorts through the controller, whose marker the header shows.
  ClickHeader(clKeyCode);
  EXPECT_EQ(SortMarker(clKeyCode), HDF_SORTUP);
  // Text order, as the controller sorts: "112" (F1) before "65" (A).
  EXPECT_EQ(Form->ResultRows()[0][clKeyCode], "112");
  EXPECT_EQ(ShownRows(), ControllerRows());
  ClickHeader(clKeyCode);
  EXPECT_EQ(SortMarker(clKeyCode), HDF_SORTDOWN);
  EXPECT_EQ(ShownRows(), ControllerRows());

  Form->Execute(aHotkeyListShowOnlyActive);
  EXPECT_EQ(ShownRows(), ControllerRows());
  EXPECT_EQ(ShownRows().size(), 2u);
}

TEST_F(Win32MainWindowTest, GridLinesFollowTheControllerInBothLists) {
  const DWORD resultsStyle = ListView_GetExtendedListViewStyle(Hotkeys);
  for (bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    Form->SetShowGridlines(on);
    Form->ApplyViewSettings();
    EXPECT_EQ(HasGridlines(Hotkeys), on) << "the results";
    EXPECT_EQ(HasGridlines(Groups), on) << "the key groups";
    // The list's other looks stay.
    EXPECT_EQ(ListView_GetExtendedListViewStyle(Hotkeys) & ~LVS_EX_GRIDLINES, resultsStyle & ~LVS_EX_GRIDLINES);
  }
}

// --------------------------------------------------------------- status bar

TEST_F(Win32MainWindowTest, TheStatusBarShowsTheProductTheVersionWhatChangedAndTheOwner) {
  const std::string product = AppConfig->VersionInfo().ProductName();
  ASSERT_FALSE(product.empty());
  ASSERT_EQ(StatusEdges().size(), 4u);
  EXPECT_EQ(StatusField(0).first, L"\t" + Widen(product)) << "centred";
  EXPECT_EQ(StatusField(1).first, L"\t" + Widen("Version " + AppConfig->VersionInfo().FileVersion()));

  // Each run tells what changed since the one before; an empty field has no
  // width and no border.
  ChooseTwoChordsAndTwoGroups();
  const std::vector<std::pair<std::function<void()>, std::string>> runs = {
      {[] {}, ""},
      {[] {}, "No change since the previous run"},
      {[&] { Probe.Held.push_back(HotkeyOf(mcWin, 'E')); }, "1 newly held since the previous run"},
  };
  for (const auto& [change, said] : runs) {
    SCOPED_TRACE(said);
    change();
    Form->Execute(aTestHotkeys);
    EXPECT_EQ(StatusField(2), std::make_pair(Widen(said), said.empty()));
    const std::vector<int> edges = StatusEdges();
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[2] > edges[1], !said.empty());
    // The first row has the focus; the owner field names who holds it.
    EXPECT_EQ(Narrow(StatusField(3).first), Form->OwnerText(0));
  }
  // The field follows the focused row.
  ListView_SetItemState(Hotkeys, 45, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_NE(Form->OwnerText(45), Form->OwnerText(0));
  EXPECT_EQ(Narrow(StatusField(3).first), Form->OwnerText(45));
}

TEST_F(Win32MainWindowTest, TheIdentifyWindowShowsEachPressAndItsCheckBoxAndClosingEndTheWatch) {
  Probe.KeepsHoldersFromActing = true;
  ChooseTwoChordsAndTwoGroups();
  Form->Execute(aTestHotkeys);
  Form->Execute(aHotkeyListIdentify);
  TIdentifyWindow* identify = Window->IdentifyWindow();
  ASSERT_NE(identify, nullptr);
  EXPECT_TRUE(IsWindowVisible(identify->Handle()));
  EXPECT_EQ(GetWindow(identify->Handle(), GW_OWNER), Window->Handle()) << "owned, not a child";
  EXPECT_TRUE(IsWindowVisible(identify->KeepBox()));
  EXPECT_EQ(SendMessageW(identify->KeepBox(), BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_EQ(Probe.LiveObservers, 1);

  // The window's timer takes the press; the results list's row names the receiver.
  Probe.Presses.push_back({HotkeyOf(mcAltCtrl, 'T'), true, {4711, "", "C:\\Tools\\holder.exe", platform::nbReceived, ""}});
  for (int i = 0; i < 100 && ListView_GetItemCount(identify->List()) == 0; ++i) {
    Sleep(10);
    Pump();
  }
  ASSERT_EQ(ListView_GetItemCount(identify->List()), 1);
  auto cell = [&](int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(identify->List(), 0, column, text, 256);
    return Narrow(text);
  };
  EXPECT_EQ(cell(0), "Alt+Ctrl+T");
  EXPECT_EQ(cell(1), "holder.exe");
  EXPECT_EQ(cell(2), "4711");
  EXPECT_EQ(cell(4), "seen receiving it");
  const int focused = ListView_GetNextItem(Hotkeys, -1, LVNI_FOCUSED);
  ASSERT_GE(focused, 0);
  EXPECT_EQ(Narrow(StatusField(3).first), "Alt+Ctrl+T: held by holder.exe (pid 4711, C:\\Tools\\holder.exe); seen receiving it");

  // The check box starts the watch again without keeping the holder from acting.
  SendMessageW(identify->KeepBox(), BM_CLICK, 0, 0);
  Pump();
  ASSERT_EQ(Probe.ObserveRequests.size(), 2u);
  EXPECT_FALSE(Probe.ObserveRequests[1].KeepHolderFromActing);
  EXPECT_EQ(Probe.LiveObservers, 1);

  // Keys pressed in it are no commands of the main window: F9 runs no test.
  const std::size_t asked = Probe.Asked.size();
  Press(identify->List(), 0, VK_F9);
  EXPECT_EQ(Probe.Asked.size(), asked);

  SendMessageW(identify->Handle(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(Window->IdentifyWindow(), nullptr);
  EXPECT_FALSE(Form->Identifying());
  EXPECT_EQ(Probe.LiveObservers, 0) << "closing the window ends the watch";
}

}  // namespace
}  // namespace qv::ui::win32
