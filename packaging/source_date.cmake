# Read by cpack before it packs the zip. SOURCE_DATE_EPOCH, unless the
# environment sets it already, is the date of the latest entry in
# debian/changelog, as dpkg-buildpackage takes it for the Debian packages:
# cpack gives that time to every file in the zip, and strip, run by cpack,
# writes it into the program's PE header in place of the clock's.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_KESTRUNE_CHANGELOG} -STimestamp
    OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} ${source_date})
endif()
# A zip stores each file's time as a local one as well: in UTC, so that the
# builder's time zone is not in the zip.
set(ENV{TZ} UTC)
