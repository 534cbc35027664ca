# How the programs are installed and how they present themselves to the desktop: the GUI program
# without a console window on Windows, icons and version information in the .exe files, and on
# Linux a desktop entry, AppStream metainfo, the icon in the hicolor theme and the console
# program's bash completion.
# Included at the end of the top-level CMakeLists.txt, so every target of the tree exists here;
# each part applies only when its target is built.

include(GNUInstallDirs)

set(TAVROLIN_APP_ID "io.github.kestrovar.Tavrolin")
set(TAVROLIN_RESOURCES "${PROJECT_SOURCE_DIR}/resources")

# Icon and version information for a Windows executable.
function(tavrolin_windows_resources target description)
    set(TAVROLIN_ICO "${TAVROLIN_RESOURCES}/windows/tavrolin.ico")
    file(TO_CMAKE_PATH "${TAVROLIN_ICO}" TAVROLIN_ICO)
    set(TAVROLIN_EXE "${target}")
    set(TAVROLIN_DESCRIPTION "${description}")
    set(rc "${PROJECT_BINARY_DIR}/windows/${target}.rc")
    configure_file("${TAVROLIN_RESOURCES}/windows/tavrolin.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
endfunction()

if(TARGET tavrolin)
    set_target_properties(tavrolin PROPERTIES WIN32_EXECUTABLE ON)
    if(WIN32)
        tavrolin_windows_resources(tavrolin "Tavrolin: Russian in Latin letters to Cyrillic and back")
    endif()
    install(TARGETS tavrolin RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

if(TARGET tavrolin-convert)
    if(WIN32)
        tavrolin_windows_resources(tavrolin-convert "Tavrolin console converter")
    endif()
    install(TARGETS tavrolin-convert RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    if(UNIX AND NOT APPLE)
        # Loaded by bash-completion when the command is first completed.
        install(FILES "${TAVROLIN_RESOURCES}/linux/tavrolin-convert.bash"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME tavrolin-convert)
    endif()
endif()

if(TARGET tavrolin OR TARGET tavrolin-convert)
    # The example tables; the program itself keeps its Symbols.ini beside itself or in the
    # user's data folder.
    install(FILES "${TAVROLIN_RESOURCES}/Symbols.ini" DESTINATION "${CMAKE_INSTALL_DATADIR}/tavrolin")
endif()

if(TARGET tavrolin AND UNIX AND NOT APPLE)
    install(FILES "${TAVROLIN_RESOURCES}/linux/${TAVROLIN_APP_ID}.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${TAVROLIN_RESOURCES}/linux/${TAVROLIN_APP_ID}.metainfo.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    install(FILES "${TAVROLIN_RESOURCES}/icons/tavrolin.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
            RENAME "${TAVROLIN_APP_ID}.svg")
    foreach(size 16 32 48 256)
        install(FILES "${TAVROLIN_RESOURCES}/icons/tavrolin-${size}.png"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
                RENAME "${TAVROLIN_APP_ID}.png")
    endforeach()
endif()

# The manual pages, made at install time so that they name the data folder of the prefix really
# installed to (cmake --install --prefix, and /usr in the Debian package), and the copyright file.
if(UNIX)
    set(TAVROLIN_MAN_PAGES "")
    foreach(page tavrolin tavrolin-convert)
        if(TARGET ${page})
            list(APPEND TAVROLIN_MAN_PAGES ${page})
        endif()
    endforeach()
    if(TAVROLIN_MAN_PAGES)
        find_program(TAVROLIN_GZIP gzip REQUIRED)
        # The date the pages carry: that of the release they describe.
        set(TAVROLIN_MAN_DATE "2026-12-22")
        if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
            set(datadir "${CMAKE_INSTALL_DATADIR}")
        else()
            set(datadir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}")
        endif()
        set(gz_files "")
        foreach(page IN LISTS TAVROLIN_MAN_PAGES)
            list(APPEND gz_files "\${OUTPUT_DIR}/${page}.1.gz")
        endforeach()
        install(CODE "
            # One work folder per destination, so that installs running side by side do not meet.
            string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
            set(SOURCE_DIR \"${TAVROLIN_RESOURCES}/man\")
            set(WORK_DIR \"${PROJECT_BINARY_DIR}/man/\${destination}\")
            set(OUTPUT_DIR \"\${WORK_DIR}\")
            set(PAGES \"${TAVROLIN_MAN_PAGES}\")
            set(PROJECT_VERSION \"${PROJECT_VERSION}\")
            set(TAVROLIN_MAN_DATE \"${TAVROLIN_MAN_DATE}\")
            set(TAVROLIN_MAN_DATADIR \"${datadir}\")
            set(GZIP \"${TAVROLIN_GZIP}\")
            include(\"${PROJECT_SOURCE_DIR}/cmake/ManPages.cmake\")
            file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\" TYPE FILE
                 FILES ${gz_files})
        ")
    endif()
    if(TARGET tavrolin OR TARGET tavrolin-convert)
        install(FILES "${TAVROLIN_RESOURCES}/debian/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tavrolin")
    endif()
elseif(TARGET tavrolin OR TARGET tavrolin-convert)
    # Debian's copyright file points to the system's copy of the licence; elsewhere it goes along.
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tavrolin")
endif()

# On Windows the Qt libraries and plugins go beside the programs, so the installed folder runs
# on a machine without Qt.
option(TAVROLIN_DEPLOY_QT "Install the Qt libraries with the programs (Windows)" ${WIN32})
if(TAVROLIN_DEPLOY_QT AND TARGET tavrolin AND COMMAND qt_generate_deploy_app_script)
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
        qt_generate_deploy_app_script(TARGET tavrolin OUTPUT_SCRIPT tavrolin_deploy NO_UNSUPPORTED_PLATFORM_ERROR)
    else()
        qt_generate_deploy_app_script(TARGET tavrolin FILENAME_VARIABLE tavrolin_deploy NO_UNSUPPORTED_PLATFORM_ERROR)
    endif()
    install(SCRIPT "${tavrolin_deploy}")
endif()
