; A script in AutoHotkey 2.0's syntax, with the forms its documentation shows.
#Requires AutoHotkey v2.0
#SingleInstance Force

#n::Run "notepad"
^!s::
{
    Send "Sincerely,{enter}John Smith"
}
#t:: {
    MsgBox "The brace on the hotkey's line"
}
<^>!m::MsgBox "AltGr+M"
$F10::Send "{F10}"

#HotIf WinActive("ahk_class Notepad")
^a::MsgBox "Ctrl+A in Notepad"
#HotIf

Hotkey "^!z", MyFunction
HotIfWinActive "ahk_exe chrome.exe"
Hotkey("F6", MyFunction)
HotIf
Hotkey "F7", MyFunction, "Off"

#UseHook
F8::MsgBox "through the hook"
#UseHook false
F11::MsgBox "registered"

MyFunction(ThisHotkey) {
    MsgBox "You pressed " ThisHotkey
}
