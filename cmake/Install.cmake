# What `cmake --install` puts where, in two components: "app" (the game) and "server" (the
# stand-alone server with its load generator). The layout is the one the programs look for at run
# time (util/ProgramPaths.h): programs in PREFIX/bin, the game's files in PREFIX/share/cribbage, the
# server's configuration in PREFIX/etc/cribbage, or in /etc/cribbage for the prefix /usr, and the
# server's browser site in PREFIX/share/cribbage-server/web.

set(CRIB_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS cribbage_app RUNTIME DESTINATION bin COMPONENT app)
# The advisor ranks discards and plays for a player who wants a second opinion.
install(TARGETS cribbage-advisor RUNTIME DESTINATION bin COMPONENT app)
# Everything the build gathered beside the programs: art, fonts with their licences, music and the
# in-process server's settings.
install(DIRECTORY ${PROJECT_BINARY_DIR}/bin/assets/ DESTINATION share/cribbage COMPONENT app)
install(FILES ${CRIB_PACKAGING_DIR}/cribbage.desktop DESTINATION share/applications COMPONENT app)
set(CRIB_ICON_SIZES 48 128 256)
set(icons)
foreach(size ${CRIB_ICON_SIZES})
  set(icon ${PROJECT_BINARY_DIR}/icons/${size}/cribbage.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}
    COMMAND artgen --icon ${icon} ${size}
    DEPENDS artgen
    VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT app)
endforeach()
add_custom_target(crib_icons ALL DEPENDS ${icons})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CRIB_PACKAGING_DIR}/copyright
  DESTINATION share/doc/cribbage COMPONENT app)

install(TARGETS cribbage-server RUNTIME DESTINATION bin COMPONENT server)
install(PROGRAMS $<TARGET_FILE:loadgen> DESTINATION bin RENAME cribbage-loadgen COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CRIB_PACKAGING_DIR}/copyright
  DESTINATION share/doc/cribbage-server COMPONENT server)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/protocol.md)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/protocol.md DESTINATION share/doc/cribbage-server COMPONENT server)
endif()
# The browser site (scripts/build-web.sh builds it), which the server's web port serves when
# web_root is not set; where ProgramPaths::siteFolder looks for it. A build without it installs none.
set(CRIB_WEB_SITE_DIR ${PROJECT_SOURCE_DIR}/build-web/site CACHE PATH "The built browser site the server package carries")
install(DIRECTORY ${CRIB_WEB_SITE_DIR}/ DESTINATION share/cribbage-server/web COMPONENT server OPTIONAL)
# The configuration's folder and the unit's paths follow the prefix given at install time (CPack
# installs with /usr), so they are worked out then.
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES \"(^|/)usr/?$\")
    get_filename_component(crib_etc \"\${CMAKE_INSTALL_PREFIX}/../etc\" ABSOLUTE)
  else()
    set(crib_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
  endif()
  set(CRIB_BINDIR \"\${CMAKE_INSTALL_PREFIX}/bin\")
  set(CRIB_CONFIGDIR \"\${crib_etc}/cribbage\")
  configure_file(\"${CRIB_PACKAGING_DIR}/cribbage-server.service.in\"
    \"${PROJECT_BINARY_DIR}/packaging/cribbage-server.service\" @ONLY)
  # Readable by root alone: it may hold the admin token (the unit passes it on as a credential).
  file(INSTALL DESTINATION \"\${CRIB_CONFIGDIR}\" TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/assets/serverconfig.conf\"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\" TYPE FILE
    FILES \"${PROJECT_BINARY_DIR}/packaging/cribbage-server.service\")
" COMPONENT server)
