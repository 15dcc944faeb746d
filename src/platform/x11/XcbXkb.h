#pragma once
// XCB's XKB protocol header, made fit for C++: it names a field "explicit",
// which is a keyword here.

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
