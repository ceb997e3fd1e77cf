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
