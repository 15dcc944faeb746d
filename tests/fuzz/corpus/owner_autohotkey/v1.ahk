; A script in AutoHotkey 1.1's syntax, with the forms its documentation shows.
#NoEnv
#SingleInstance Force
SendMode Input

/*
^!c::MsgBox, inside a block comment
*/

^!n::Run, notepad.exe  ; a one-line hotkey
#e::
Run, explorer.exe
return

^Numpad0::
^Numpad1::
MsgBox, Pressing either Ctrl+Numpad0 or Ctrl+Numpad1 shows this.
return

:*:btw::by the way
~F9::ToolTip, F9 goes on to the window as well
*#c::Run, calc.exe
RAlt & j::AltTab
XButton1::Send, {Browser_Back}
^!F13 Up::MsgBox, on release

text =
(
^!x::not a hotkey inside a continuation section
)

#IfWinActive ahk_class Notepad
^s::Send, ^s{Enter}
#IfWinActive

CapsLock::Ctrl

Hotkey, ^!z, MyLabel
Hotkey, IfWinActive, ahk_class Chrome_WidgetWin_1
Hotkey, #y, ChromeLabel
Hotkey, IfWinActive
Hotkey, %dynamicName%, MyLabel
Hotkey, ^!q, , Off
Hotkey, ^!w, MyLabel, Off
return

MyLabel:
MsgBox, You pressed %A_ThisHotkey%.
return
