# man_page.cmake: the man page from its template, the version and the OPTIONS section that
# man_options wrote from the option table; then gzip -n, as Debian wants it and so that the
# same sources give the same bytes. Run at build time by packaging.cmake.
file(READ ${OPTIONS} OPTIONS_SECTION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
execute_process(COMMAND gzip -9 -n -f -k ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip ${OUTPUT} failed")
endif()
