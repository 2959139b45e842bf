# The packages, from the install rules: cpack -G DEB or cpack -G RPM in the build
# directory (scripts/build-packages.sh does all of it from a clean checkout).
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "DOS VORN developers")
set(CPACK_PACKAGE_CONTACT "DOS VORN developers <dosvorn@example.org>" CACHE STRING
    "The maintainer named in the packages")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DOS menu shell for a PC in the style of MS-DOS, in a terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "DOS VORN is a menu shell for a PC in the style of MS-DOS, running in a Linux
terminal of at least 80 columns by 25 rows. A site configures up to 22
activities, each a program or a sub menu, that users pick by letter, behind
optional passwords and identification codes, with an activity log. Built in
are a guided DOS command shell, a file manager with a directory tree and a DOS
command interpreter with the everyday DOS commands and utilities.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "vorn-${PROJECT_VERSION}")

# Debian: the libraries the programs link found by dpkg-shlibdeps; the sound server's
# library is loaded only when a tone is played, so it is recommended, not required.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libpulse0)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# vorn among the shells a user may choose (chsh -s), as a login shell of a site.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# RPM: the same files, requirements found by rpmbuild; /etc/vorn is the package's own.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
# CPack names no weak dependency for rpmbuild, so it goes into rpmbuild's own build file.
set(CPACK_RPM_SPEC_MORE_DEFINE "Recommends: pulseaudio-libs")
set(CPACK_RPM_USER_FILELIST "%dir /etc/vorn")
set(CPACK_RPM_POST_INSTALL_SCRIPT_FILE ${CMAKE_CURRENT_LIST_DIR}/rpm/post)
set(CPACK_RPM_POST_UNINSTALL_SCRIPT_FILE ${CMAKE_CURRENT_LIST_DIR}/rpm/postun)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /etc /usr/libexec /usr/share/man /usr/share/man/man1
    /usr/share/man/man5 /usr/share/doc)

include(CPack)
