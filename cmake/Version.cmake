# The program's version and product strings, defined once for every target.
# Windows executables carry them as a VERSIONINFO resource; elsewhere they are
# compiled into the platform layer as a record of the running program. Both
# come from the values below, so they cannot drift apart.

set(QUORVEL_BUILD_NUMBER 1 CACHE STRING "Fourth part of the file version: the build number")

set(QV_VERSION_MAJOR "${PROJECT_VERSION_MAJOR}")
set(QV_VERSION_MINOR "${PROJECT_VERSION_MINOR}")
set(QV_VERSION_RELEASE "${PROJECT_VERSION_PATCH}")
set(QV_VERSION_BUILD "${QUORVEL_BUILD_NUMBER}")
foreach(part MAJOR MINOR RELEASE BUILD)
  if(QV_VERSION_${part} STREQUAL "")
    set(QV_VERSION_${part} 0)
  endif()
  # Each part is one 16-bit field of the resource.
  if(NOT QV_VERSION_${part} MATCHES "^[0-9]+$" OR QV_VERSION_${part} GREATER 65535)
    message(FATAL_ERROR "Version part ${part} is '${QV_VERSION_${part}}'; it must be a number from 0 to 65535")
  endif()
endforeach()

set(QV_VERSION_COMMAS "${QV_VERSION_MAJOR},${QV_VERSION_MINOR},${QV_VERSION_RELEASE},${QV_VERSION_BUILD}")
set(QV_FILE_VERSION "${QV_VERSION_MAJOR}.${QV_VERSION_MINOR}.${QV_VERSION_RELEASE}.${QV_VERSION_BUILD}")
set(QV_PRODUCT_VERSION "${QV_VERSION_MAJOR}.${QV_VERSION_MINOR}.${QV_VERSION_RELEASE}")
set(QV_COMPANY_NAME "Mirelday")
# The program's own name, which its texts use; the product name adds the maker's.
set(QV_PROGRAM_NAME "${PROJECT_NAME}")
set(QV_PRODUCT_NAME "${QV_COMPANY_NAME} ${QV_PROGRAM_NAME}")
set(QV_COPYRIGHT_YEAR 2026)
set(QV_LEGAL_COPYRIGHT "Copyright (C) ${QV_COPYRIGHT_YEAR} ${QV_COMPANY_NAME}")
set(QV_COMMENTS "${PROJECT_DESCRIPTION}")
# Where users reach the makers: the About box, the help text and the packages' metadata.
set(QV_WEB_PAGE "https://www.mirelday.example/quorvel/")
set(QV_CONTACT_EMAIL "quorvel@mirelday.example")

# The program as the compiled-in record describes it. The command line resolves
# everything as the GUI beside it would, so one record serves both.
set(QV_RECORD_DESCRIPTION "${QV_PROGRAM_NAME} hotkey checker")
set(QV_RECORD_INTERNAL_NAME "${QV_PROGRAM_NAME}")
set(QV_RECORD_ORIGINAL_FILENAME "quorvel")

# Text for a double-quoted C++ literal.
function(qv_version_c_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text for a double-quoted resource-script literal.
function(qv_version_rc_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(name COMPANY_NAME PROGRAM_NAME PRODUCT_NAME LEGAL_COPYRIGHT COMMENTS FILE_VERSION PRODUCT_VERSION WEB_PAGE
             CONTACT_EMAIL RECORD_DESCRIPTION RECORD_INTERNAL_NAME RECORD_ORIGINAL_FILENAME)
  qv_version_c_string(QV_C_${name} "${QV_${name}}")
endforeach()
configure_file("${PROJECT_SOURCE_DIR}/res/VersionRecord.h.in"
               "${PROJECT_BINARY_DIR}/generated/VersionRecord.h" @ONLY)
# Every target may read the definition; the POSIX version resource is built from it.
target_include_directories(qv_options INTERFACE "${PROJECT_BINARY_DIR}/generated")

# qv_add_version_resource(target DESCRIPTION text [INTERNAL_NAME name] [ORIGINAL_FILENAME name])
# Windows: links a VERSIONINFO resource into the executable or DLL; the internal
# and original names default to the target's output name (with its suffix for
# the original one). Elsewhere the compiled-in record already describes the
# program, and nothing is added.
function(qv_add_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;INTERNAL_NAME;ORIGINAL_FILENAME" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "qv_add_version_resource(${target} DESCRIPTION text ...): bad arguments ${ARGN}")
  endif()
  if(NOT WIN32)
    return()
  endif()

  get_target_property(type ${target} TYPE)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name "${target}")
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(QV_FILE_TYPE "VFT_APP")
    set(suffix "${CMAKE_EXECUTABLE_SUFFIX}")
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(QV_FILE_TYPE "VFT_DLL")
    set(suffix "${CMAKE_SHARED_LIBRARY_SUFFIX}")
  else()
    message(FATAL_ERROR "qv_add_version_resource: ${target} is a ${type}; only executables and DLLs carry resources")
  endif()
  if(NOT ARG_INTERNAL_NAME)
    set(ARG_INTERNAL_NAME "${output_name}")
  endif()
  if(NOT ARG_ORIGINAL_FILENAME)
    set(ARG_ORIGINAL_FILENAME "${output_name}${suffix}")
  endif()

  foreach(name COMPANY_NAME PRODUCT_NAME LEGAL_COPYRIGHT COMMENTS FILE_VERSION PRODUCT_VERSION)
    qv_version_rc_string(QV_RC_${name} "${QV_${name}}")
  endforeach()
  qv_version_rc_string(QV_RC_FILE_DESCRIPTION "${ARG_DESCRIPTION}")
  qv_version_rc_string(QV_RC_INTERNAL_NAME "${ARG_INTERNAL_NAME}")
  qv_version_rc_string(QV_RC_ORIGINAL_FILENAME "${ARG_ORIGINAL_FILENAME}")
  set(rc "${PROJECT_BINARY_DIR}/res/${target}-version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/res/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
