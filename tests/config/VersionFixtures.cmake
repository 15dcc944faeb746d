# Version resources for the configuration tests: the test executable carries
# the build's own, and on Windows two DLLs carry resources of shapes the
# program's never has (no translation table; two translations with flags that
# the mask does not admit), read for real through the system's version API.

qv_add_version_resource(config_tests DESCRIPTION "Quorvel configuration tests")

if(WIN32)
  foreach(fixture no-translation two-translations)
    set(target qv-version-${fixture})
    add_library(${target} SHARED "${CMAKE_CURRENT_LIST_DIR}/fixtures/${fixture}.rc")
    # Resources only: no code of its own, so the C linker and its start-up code do.
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C PREFIX "")
    add_dependencies(config_tests ${target})
  endforeach()
endif()
