# The Debian package: `cpack -G DEB` in the build tree packs what cmake --install puts in place,
# as /usr, with the Debian changelog beside the copyright file. tools/build-deb.sh builds one.
# Included at the end of the top-level CMakeLists.txt, after cmake/Install.cmake.

set(CPACK_PACKAGE_NAME "tavrolin")
set(CPACK_PACKAGE_VENDOR "Kestrovar soft")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Tavrolin developers <tavrolin@kestrovar.github.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transliterate Russian between Latin letters and Cyrillic")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrolin is for letters written in Russian with Latin letters, as people write
who have no Russian keyboard. Type, drop or open a text, pick a direction and
press F5: the text is converted from Latin letters to Cyrillic or back, by an
editable standard table or either way by named tables of your own.

The package holds the desktop program tavrolin, the console converter
tavrolin-convert for scripts, and example tables with the Ukrainian and
Belarusian national Latin spellings, the passport spelling, GOST 7.79
system B, typographic signs and text typed with the wrong keyboard layout.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Only the Russian captions of Qt's own dialogs come from here; the program runs without them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-translations-l10n")
# The Russian dictionary of the check against the dictionary (--dictionary); without it the check
# is unavailable and says so. The English one tells English words to keep as written; without it
# only their letters do.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-ru, hunspell-en-us")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Files of the package alone, added to the staged tree before it is packed.
if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR "DEB")
    find_program(TAVROLIN_GZIP gzip REQUIRED)
    set(CPACK_TAVROLIN_CHANGELOG "${PROJECT_SOURCE_DIR}/resources/debian/changelog")
    set(CPACK_TAVROLIN_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/tavrolin")
    set(CPACK_TAVROLIN_GZIP "${TAVROLIN_GZIP}")
    set(CPACK_TAVROLIN_STRIP "${CMAKE_STRIP}")
    set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebianFiles.cmake")
endif()

include(CPack)
