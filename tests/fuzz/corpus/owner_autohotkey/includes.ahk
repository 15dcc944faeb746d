#Include inc.ahk
#IncludeAgain <Lib_x>
#Include %A_ScriptDir%\sub\
#Include *i missing.ahk
^!a::MsgBox
