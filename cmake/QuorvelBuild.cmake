# Settings shared by every target, and the helpers that apply them.

if(WIN32)
  enable_language(RC)
endif()

add_library(qv_options INTERFACE)
target_compile_options(qv_options INTERFACE -Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports impossible overlaps inside std::string's own inlined code
  # (GCC bug 105329).
  target_compile_options(qv_options INTERFACE -Wno-restrict)
endif()
if(WIN32)
  # The Win32 boundary speaks UTF-16; everything above it speaks UTF-8.
  target_compile_definitions(qv_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()

# Sanitizers apply to every target, the programs that tests start included, and
# any finding ends the process: a test cannot pass over it. libstdc++'s own
# checks (an index past the end, front() of an empty string) do the same.
if(QV_SANITIZE)
  add_compile_options(-fsanitize=${QV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${QV_SANITIZE})
endif()

# The hardening of Debian's package builds (what `dpkg-buildflags` gives with
# hardening=+all). The linux preset, from which the package is made, turns it
# on, so that the tests run the programs as shipped: checked copies of the C
# library's string and memory functions where sizes are known, stack canaries,
# and relocations resolved at start and then made read-only. Executables are
# position-independent by the compiler's default. The flags are written out
# rather than asked of dpkg-buildflags at configure time, whose answer also
# carries -O2 -g and the build folder's path, and changes with the environment
# of whoever configures. Not with the sanitizers: their interceptors do not see
# the checked copies, so an overread that AddressSanitizer reports without them
# would go unseen.
if(QV_HARDENING)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Every Windows executable carries the application manifest (common controls v6,
# DPI awareness, asInvoker).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QV_MANIFEST_ARCH amd64)
else()
  set(QV_MANIFEST_ARCH x86)
endif()
set(QV_MANIFEST_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
configure_file("${PROJECT_SOURCE_DIR}/res/Quorvel.manifest.in"
               "${PROJECT_BINARY_DIR}/res/Quorvel.manifest" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/res/manifest.rc.in"
               "${PROJECT_BINARY_DIR}/res/manifest.rc" @ONLY)

function(qv_add_executable_resources target)
  if(WIN32)
    target_sources(${target} PRIVATE "${PROJECT_BINARY_DIR}/res/manifest.rc")
  endif()
endfunction()

if(CMAKE_CROSSCOMPILING AND WIN32)
  # Windows executables run under Wine: tests and discovery go through a
  # wrapper that keeps a private prefix inside the build tree.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QV_WINE_ARCH win64)
  else()
    set(QV_WINE_ARCH win32)
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/wine-run.in"
                 "${PROJECT_BINARY_DIR}/wine-run" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_BINARY_DIR}/wine-run")
endif()

# The program's version and product strings, defined once for every target.
include(Version)
