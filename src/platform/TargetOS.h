#pragma once
// Facts about the operating system the build targets. Portable code asks here
// instead of testing platform macros itself.

namespace qv {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
inline constexpr const char* LineBreak = "\r\n";
inline constexpr bool TargetIsWindows = true;
#else
inline constexpr char PathDelim = '/';
inline constexpr const char* LineBreak = "\n";
inline constexpr bool TargetIsWindows = false;
#endif

}  // namespace qv
