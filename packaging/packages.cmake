# The packages, made by cpack from the install rules: a Debian package on
# Linux, a zip of the program, its README and its licence on Windows. Name and
# version come from project().
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "the Kestrune authors")
set(CPACK_PACKAGE_CONTACT "the Kestrune authors <authors@kestrune.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kestrune.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-shot console calculator for integer expressions")
set(CPACK_PACKAGE_DESCRIPTION [[
Kestrune reads one expression of decimal numbers, + - * / and three kinds of
brackets, and prints the line as typed, the expression as it understood it,
and its value as a 32-bit integer: sums, differences and products wrap modulo
2^32, and division truncates toward zero. Its banner, prompt and notices are
in Chinese; it speaks GBK to pipes and the locale's character set to a
terminal.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

  # Debian's doc folder: the licence in the machine-readable copyright format,
  # the upstream changes and the package's own, compressed as Debian wants
  # them (-n: no name or time inside, so that the same text gives the same bytes).
  set(debian_docs ${PROJECT_BINARY_DIR}/debian-docs)
  configure_file(${PROJECT_SOURCE_DIR}/NEWS ${debian_docs}/changelog COPYONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${debian_docs}/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${debian_docs}/changelog.gz ${debian_docs}/changelog.Debian.gz
    COMMAND gzip -9nkf changelog changelog.Debian
    DEPENDS ${debian_docs}/changelog ${debian_docs}/changelog.Debian
    WORKING_DIRECTORY ${debian_docs}
    VERBATIM)
  add_custom_target(debian_docs ALL
    DEPENDS ${debian_docs}/changelog.gz ${debian_docs}/changelog.Debian.gz)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright
                ${debian_docs}/changelog.gz ${debian_docs}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kestrune)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  # dpkg-shlibdeps reads what the program links: libc6 and nothing else.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # A preset's workflow configures one build only, so the Linux package build
  # makes the Windows zip by running the workflow preset that cross-builds and
  # zips it, when one is named here.
  set(KESTRUNE_WINDOWS_PACKAGE_WORKFLOW "" CACHE STRING
      "A workflow preset that builds and zips the Windows program; when set, building runs it")
  if(KESTRUNE_WINDOWS_PACKAGE_WORKFLOW)
    add_custom_target(windows_package ALL
      COMMAND ${CMAKE_COMMAND} --workflow --preset ${KESTRUNE_WINDOWS_PACKAGE_WORKFLOW}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      USES_TERMINAL
      VERBATIM)
  endif()
endif()

include(CPack)
