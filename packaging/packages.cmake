# The packages. On Linux, Debian's: made by dpkg-buildpackage from debian/,
# which builds this project with its own flags (the target below runs it for
# the package workflow). On Windows, a zip of the program, its README and its
# licence, made by cpack from the install rules.
if(NOT WIN32)
  # `cmake --workflow --preset package` builds this target: the Debian source
  # and binary packages, into KESTRUNE_PACKAGE_DIRECTORY, then the Windows zip
  # through the workflow preset that cross-builds it (a workflow configures
  # one build only), where that workflow's package preset puts it. The
  # package preset sets both to build/packages/.
  set(KESTRUNE_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages CACHE PATH
      "Where the packages target leaves the packages")
  set(KESTRUNE_WINDOWS_PACKAGE_WORKFLOW "" CACHE STRING
      "A workflow preset that builds and zips the Windows program; when set, the packages target runs it")
  set(windows_zip)
  if(KESTRUNE_WINDOWS_PACKAGE_WORKFLOW)
    set(windows_zip COMMAND ${CMAKE_COMMAND} --workflow --preset ${KESTRUNE_WINDOWS_PACKAGE_WORKFLOW})
  endif()
  add_custom_target(packages
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/debian-packages.sh ${PROJECT_SOURCE_DIR} ${KESTRUNE_PACKAGE_DIRECTORY}
    ${windows_zip}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL
    VERBATIM)
  return()
endif()

# kestrune-VERSION-win64.zip, one folder of that name: what install puts in a
# prefix, stripped. A zip keeps no vendor, contact or description.
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
# Every time in the zip is the changelog's (see source_date.cmake).
set(CPACK_KESTRUNE_CHANGELOG ${PROJECT_SOURCE_DIR}/debian/changelog)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
include(CPack)
