# What a user downloads, made by CPack from a preset's build (scripts/package):
# a Debian package from the Linux build, a zip of the programs from a Windows
# build. Both carry the version and the makers' details of Version.cmake.

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "${QV_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${QV_PRODUCT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${QV_COMPANY_NAME} <${QV_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QV_WEB_PAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows which global hotkeys other programs hold")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel tries to claim every chosen combination of modifier keys and key\n"
    "as a global hotkey of its own, releases each one it gets at once, and\n"
    "reports the combinations the X server refuses: those are held by another\n"
    "program. Where a known program (xbindkeys, sxhkd, i3, Openbox, Xfce, KDE)\n"
    "declares a held combination, it names the likely owner.\n"
    "\n"
    "The package holds the window (quorvel) and the command line for scripts\n"
    "(quorvel-cli).")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# Released programs carry no symbols; the builds' own copies keep theirs for debugging.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
# Packaging builds just the programs it ships, not every test of the preset.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(qv_package_files "${PROJECT_BINARY_DIR}/package-files")

# The licence, from the file LICENSE of the sources: as it stands for the zip,
# and for Debian's copyright file its terms (from "Permission") with each line
# indented and each blank line a dot.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" QV_LICENSE_TEXT)
string(STRIP "${QV_LICENSE_TEXT}" QV_LICENSE_TEXT)
string(FIND "${QV_LICENSE_TEXT}" "Permission" qv_terms_start)
string(SUBSTRING "${QV_LICENSE_TEXT}" ${qv_terms_start} -1 QV_LICENSE_PARAGRAPHS)
string(REPLACE "\n\n" "\n.\n" QV_LICENSE_PARAGRAPHS "${QV_LICENSE_PARAGRAPHS}")
string(REPLACE "\n" "\n " QV_LICENSE_PARAGRAPHS " ${QV_LICENSE_PARAGRAPHS}")

if(WIN32)
  # The zip: the two programs (with the press observer's hook files), a short README, the licence and a master.config whose
  # settings are all commented out, everything in one folder that can be
  # unpacked anywhere (a USB stick included). Notepad wants CR LF.
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME "Quorvel-${QV_PRODUCT_VERSION}-win64")
  else()
    set(CPACK_PACKAGE_FILE_NAME "Quorvel-${QV_PRODUCT_VERSION}-win32")
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # configure_file ends the template's lines with CR LF, not those inside a value.
  string(REPLACE "\n" "\r\n" QV_LICENSE_TEXT "${QV_LICENSE_TEXT}")
  foreach(file README.txt master.config LICENSE.txt)
    configure_file("${PROJECT_SOURCE_DIR}/res/win32/${file}.in" "${qv_package_files}/${file}" @ONLY NEWLINE_STYLE CRLF)
  endforeach()
  install(TARGETS Quorvel quorvel-cli RUNTIME DESTINATION .)
  # The press observer's hook library of each bitness, and the helper of the
  # other bitness that the programs start, beside them.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(qv_other_bits 32)
  else()
    set(qv_other_bits 64)
  endif()
  install(TARGETS qv_hook RUNTIME DESTINATION .)
  install(PROGRAMS "${PROJECT_BINARY_DIR}/bin/QuorvelHook${qv_other_bits}.dll"
          "${PROJECT_BINARY_DIR}/bin/QuorvelHook${qv_other_bits}.exe" DESTINATION .)
  install(FILES "${qv_package_files}/README.txt" "${qv_package_files}/master.config" "${qv_package_files}/LICENSE.txt"
          DESTINATION .)
else()
  # The Debian package: the programs, menu entry and icons (installed by
  # src/ui/qt), the manual pages, and the documentation in Debian's form.
  include(GNUInstallDirs)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # The libraries come from the binaries themselves (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The About box opens the web page through xdg-open, which no binary links.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

  set(qv_doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel")
  # The day of the build (SOURCE_DATE_EPOCH's, when set); at midnight, so that
  # configuring again that day leaves the file as it was.
  string(TIMESTAMP QV_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
  configure_file("${PROJECT_SOURCE_DIR}/res/linux/changelog.in" "${qv_package_files}/changelog" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/res/linux/copyright.in" "${qv_package_files}/copyright" @ONLY)

  # Debian keeps manual pages and longer documents compressed, without a time
  # stamp in the gzip header so that the same sources give the same package.
  add_custom_command(OUTPUT "${qv_package_files}/changelog.gz"
    COMMAND gzip -9nkf changelog
    DEPENDS "${qv_package_files}/changelog"
    WORKING_DIRECTORY "${qv_package_files}"
    VERBATIM)
  add_custom_command(OUTPUT "${qv_package_files}/README.md.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/README.md" README.md
    COMMAND gzip -9nf README.md
    DEPENDS "${PROJECT_SOURCE_DIR}/README.md"
    WORKING_DIRECTORY "${qv_package_files}"
    VERBATIM)
  set(qv_compressed "${qv_package_files}/changelog.gz" "${qv_package_files}/README.md.gz")
  # The documents that the README links to, in a folder docs beside it as in the sources.
  file(GLOB qv_doc_pages CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/*.md")
  file(MAKE_DIRECTORY "${qv_package_files}/docs")
  set(qv_compressed_docs)
  foreach(page ${qv_doc_pages})
    get_filename_component(name "${page}" NAME)
    add_custom_command(OUTPUT "${qv_package_files}/docs/${name}.gz"
      COMMAND "${CMAKE_COMMAND}" -E copy "${page}" "${name}"
      COMMAND gzip -9nf "${name}"
      DEPENDS "${page}"
      WORKING_DIRECTORY "${qv_package_files}/docs"
      VERBATIM)
    list(APPEND qv_compressed_docs "${qv_package_files}/docs/${name}.gz")
  endforeach()

  # The manual pages are Markdown in res/linux, turned into roff by go-md2man.
  find_program(QV_GO_MD2MAN go-md2man)
  set(qv_man_pages)
  if(QV_GO_MD2MAN)
    foreach(page quorvel quorvel-cli)
      configure_file("${PROJECT_SOURCE_DIR}/res/linux/${page}.1.md" "${qv_package_files}/${page}.1.md" @ONLY)
      add_custom_command(OUTPUT "${qv_package_files}/${page}.1.gz"
        COMMAND "${QV_GO_MD2MAN}" -in "${page}.1.md" -out "${page}.1"
        COMMAND gzip -9nkf "${page}.1"
        DEPENDS "${qv_package_files}/${page}.1.md"
        WORKING_DIRECTORY "${qv_package_files}"
        VERBATIM)
      list(APPEND qv_man_pages "${qv_package_files}/${page}.1.gz")
    endforeach()
    install(FILES ${qv_man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  else()
    message(WARNING "go-md2man not found: the manual pages are not built (scripts/deps.sh installs it)")
  endif()
  add_custom_target(qv_package_docs ALL DEPENDS ${qv_compressed} ${qv_compressed_docs} ${qv_man_pages})
  install(FILES ${qv_compressed} "${qv_package_files}/copyright" DESTINATION "${qv_doc_dir}")
  install(FILES ${qv_compressed_docs} DESTINATION "${qv_doc_dir}/docs")
endif()

include(CPack)
