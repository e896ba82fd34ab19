# Three Debian packages from the install components: `cpack -G DEB` in the build folder writes
# cribbage_VERSION_ARCH.deb (the app), cribbage-data_VERSION_all.deb (its art and music) and
# cribbage-server_VERSION_ARCH.deb (the stand-alone server, its service unit and the load
# generator). dpkg-shlibdeps works out their library dependencies.

set(CRIB_PACKAGE_MAINTAINER "Cribbage developers <cribbage@example.org>" CACHE STRING
  "The Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cribbage)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CRIB_PACKAGE_MAINTAINER}")
# The server's conffiles entry names /etc/cribbage, which is where this prefix puts it.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL app data server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# /usr/games, where Debian keeps games, already holds bsdgames' cribbage, so the programs stay in
# /usr/bin and the packages with programs take the sections of what they are: a graphical program
# and a network service.
set(CPACK_DEBIAN_APP_PACKAGE_NAME cribbage)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "cribbage-data (= ${PROJECT_VERSION})")
# First line the summary, then the long description (CPack indents it).
set(CPACK_DEBIAN_APP_DESCRIPTION "two-player cribbage card game
Cribbage for two, against the computer or a person online. The game carries
its own game server, so it plays against the computer without a network.
Includes cribbage-advisor, which ranks discards and plays.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME cribbage-data)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_DEPENDS "fonts-liberation2, fonts-comfortaa")
set(CPACK_DEBIAN_DATA_DESCRIPTION "art and music of the two-player cribbage card game
The cards, board, buttons and pictures of the cribbage game at two
resolutions, its background music and the settings of its own game server.
The fonts are those of fonts-liberation2 and fonts-comfortaa.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME cribbage-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "game server for the two-player cribbage game
The stand-alone server that seats players at tables, deals and referees
their games, run as a systemd service with its configuration in
/etc/cribbage/serverconfig.conf. Includes cribbage-loadgen, a load
generator that plays many games against a server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CRIB_PACKAGING_DIR}/server/conffiles ${CRIB_PACKAGING_DIR}/server/postinst
  ${CRIB_PACKAGING_DIR}/server/prerm ${CRIB_PACKAGING_DIR}/server/postrm)

include(CPack)
