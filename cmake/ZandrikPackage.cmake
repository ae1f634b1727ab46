# make deb: a Debian package of the installed tree (CPack). Its postinst
# gives the program the one capability it needs to bind the talk ports
# 517 and 518, as scripts/grant-ports.sh does for the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrik)
set(CPACK_PACKAGE_VENDOR "Zandrik")
set(CPACK_PACKAGE_CONTACT "Zandrik maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "talk client and talk daemon for the Linux desktop")
set(CPACK_PACKAGE_DESCRIPTION
  "Zandrik holds character-by-character conversations with users of Unix hosts (their talk client and talkd daemon) and with other desktops running Zandrik, over both variants of the BSD talk protocol.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins and the SVG image plugin are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin, qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
