# make deb: a Debian package of the installed tree (CPack). Its postinst
# gives the program the one capability it needs to bind the talk ports
# 517 and 518, as scripts/grant-ports.sh does for the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrik)
set(CPACK_PACKAGE_VENDOR "Zandrik")
# Who answers for the package: a packager gives their own name and address
# (make deb CMAKE_ARGS='-DZK_MAINTAINER=Name <address>').
set(ZK_MAINTAINER "Zandrik maintainers <zandrik@example.org>" CACHE STRING
  "The Debian package's maintainer: a name and an address in angle brackets")
set(CPACK_PACKAGE_CONTACT "${ZK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "talk client and talk daemon for the Linux desktop")
set(CPACK_PACKAGE_DESCRIPTION [=[
Zandrik holds character-by-character conversations with users of Unix
hosts (their talk client and talkd daemon) and with other desktops running
Zandrik, over both variants of the BSD talk protocol: old talk (UDP 517)
and new talk (UDP 518). While it runs it also answers talk requests,
ringing with a sound and a pop-up.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins and the SVG image plugin are loaded at run time;
# libssl3 (the encrypted conversations) is linked, named here as well.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin, qt6-qpa-plugins, libqt6svg6, libssl3")
# Without it a Wayland desktop runs the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# cmake --install builds what it installs first, so it works after a build
# of the program alone (make run builds only zndrk32, its help file and
# sounds; the manual page and the changelog are made here then). This rule
# runs before every other: this file comes before the source folders.
set(zk_installed_targets zndrk32 zndrk32_desktop zk_help_file zk_sound_files zk_man_page
  zk_package_docs)
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${PROJECT_BINARY_DIR}\"
    --target ${zk_installed_targets} RESULT_VARIABLE zk_built)
  if(NOT zk_built EQUAL 0)
    message(FATAL_ERROR \"Building what cmake --install installs failed\")
  endif()
")

# The package's documents, also installed by cmake --install: the copyright
# and, compressed, the changelog Debian asks every package to carry.
include(GNUInstallDirs)
set(zk_package_dir ${PROJECT_BINARY_DIR}/package)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${zk_package_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${zk_package_dir}/changelog.gz
  COMMAND gzip -9nc changelog > changelog.gz
  WORKING_DIRECTORY ${zk_package_dir}
  DEPENDS ${zk_package_dir}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(zk_package_docs ALL DEPENDS ${zk_package_dir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${zk_package_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zandrik)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME zandrik)
