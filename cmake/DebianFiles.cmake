# Run by CPack after it has installed (and stripped) the files into its staging tree: takes the
# compiler's notes out of the programs as dh_strip does, and adds the Debian changelog beside the
# copyright file, compressed as Debian wants it (gzip -9n: no name, no time stamp).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
if(CPACK_TAVROLIN_STRIP)
    file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
    foreach(program IN LISTS programs)
        execute_process(COMMAND "${CPACK_TAVROLIN_STRIP}" --remove-section=.comment --remove-section=.note
                                "${program}"
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "strip failed on ${program}: ${status}")
        endif()
    endforeach()
endif()
set(doc "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_TAVROLIN_DOCDIR}")
file(MAKE_DIRECTORY "${doc}")
execute_process(COMMAND "${CPACK_TAVROLIN_GZIP}" -9n -c
                INPUT_FILE "${CPACK_TAVROLIN_CHANGELOG}"
                OUTPUT_FILE "${doc}/changelog.Debian.gz"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${CPACK_TAVROLIN_CHANGELOG}: ${status}")
endif()
file(CHMOD "${doc}/changelog.Debian.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
