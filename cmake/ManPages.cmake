# Makes the manual pages: fills the version, the date and the installed data folder into each
# resources/man/NAME.1.in and compresses the result as Debian wants it (gzip -9n: no name or
# time stamp, so the same page always gives the same bytes). Included by the install step, which
# sets SOURCE_DIR, WORK_DIR (for NAME.1), OUTPUT_DIR (for NAME.1.gz), PAGES, PROJECT_VERSION,
# TAVROLIN_MAN_DATE, TAVROLIN_MAN_DATADIR (the data folder of the prefix installed to) and GZIP.

foreach(page IN LISTS PAGES)
    configure_file("${SOURCE_DIR}/${page}.1.in" "${WORK_DIR}/${page}.1" @ONLY)
    file(MAKE_DIRECTORY "${OUTPUT_DIR}")
    execute_process(COMMAND "${GZIP}" -9n -c
                    INPUT_FILE "${WORK_DIR}/${page}.1"
                    OUTPUT_FILE "${OUTPUT_DIR}/${page}.1.gz"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${WORK_DIR}/${page}.1: ${status}")
    endif()
endforeach()
