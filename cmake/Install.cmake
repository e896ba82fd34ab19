# What `cmake --install` puts where, in three components: "app" (the game's programs), "data" (its
# art, music and font links, the same on every architecture) and "server" (the stand-alone server
# with its load generator). The layout is the one the programs look for at run time
# (util/ProgramPaths.h): programs in PREFIX/bin, the game's files in PREFIX/share/cribbage, the
# server's configuration in PREFIX/etc/cribbage, or in /etc/cribbage for the prefix /usr, and the
# server's browser site in PREFIX/share/cribbage-server/web.

set(CRIB_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CRIB_DOC_BUILD_DIR ${PROJECT_BINARY_DIR}/packaging/doc)

# The changelog names the version it describes; a release without its entry is not packaged.
file(STRINGS ${CRIB_PACKAGING_DIR}/changelog crib_changelog_head LIMIT_COUNT 1)
if(NOT crib_changelog_head MATCHES "^cribbage \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${crib_changelog_head}\", not version ${PROJECT_VERSION}")
endif()

# Manual pages and the changelog, compressed as Debian's documentation is (gzip -9n: no name, no time).
find_program(CRIB_GZIP gzip REQUIRED)
set(crib_docs)
function(crib_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CRIB_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source})
  set(crib_docs ${crib_docs} ${output} PARENT_SCOPE)
endfunction()
crib_gzip(${CRIB_PACKAGING_DIR}/changelog ${CRIB_DOC_BUILD_DIR}/changelog.gz)
# The manual pages of a component, files of packaging/man named after the program and the section.
function(crib_manual_pages component)
  foreach(page ${ARGN})
    string(REGEX REPLACE ".*\\." "" section ${page})
    configure_file(${CRIB_PACKAGING_DIR}/man/${page} ${CRIB_DOC_BUILD_DIR}/${page} @ONLY)
    crib_gzip(${CRIB_DOC_BUILD_DIR}/${page} ${CRIB_DOC_BUILD_DIR}/${page}.gz)
    install(FILES ${CRIB_DOC_BUILD_DIR}/${page}.gz DESTINATION share/man/man${section} COMPONENT ${component})
  endforeach()
  set(crib_docs ${crib_docs} PARENT_SCOPE)
endfunction()
crib_manual_pages(app cribbage.1 cribbage-advisor.1)
crib_manual_pages(server cribbage-server.8 cribbage-loadgen.1)
add_custom_target(crib_docs ALL DEPENDS ${crib_docs})

# Each package's own documentation folder: the copyright, the changelog and what else it names.
function(crib_package_docs component package)
  install(FILES ${CRIB_PACKAGING_DIR}/copyright ${CRIB_DOC_BUILD_DIR}/changelog.gz ${ARGN}
    DESTINATION share/doc/${package} COMPONENT ${component})
endfunction()

install(TARGETS cribbage_app RUNTIME DESTINATION bin COMPONENT app)
# The advisor ranks discards and plays for a player who wants a second opinion.
install(TARGETS cribbage-advisor RUNTIME DESTINATION bin COMPONENT app)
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
crib_package_docs(app cribbage ${PROJECT_SOURCE_DIR}/README.md)

# Everything the build gathered beside the programs (art, music, the in-process server's settings),
# but the font links, which are made again below to fit the installed tree.
install(DIRECTORY ${PROJECT_BINARY_DIR}/bin/assets/ DESTINATION share/cribbage COMPONENT data
  PATTERN fonts EXCLUDE)
# Links into Debian's font packages: relative ones (from share/cribbage/fonts) under the prefix
# /usr, as Debian's own links are, absolute ones elsewhere.
set(crib_font_links "")
list(LENGTH CRIB_FONT_LINKS n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET CRIB_FONT_LINKS ${i} name)
  list(GET CRIB_FONT_LINKS ${j} font)
  string(APPEND crib_font_links "${name}|${font};")
endforeach()
install(CODE "
  set(crib_data \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/cribbage\")
  foreach(entry ${crib_font_links})
    string(REPLACE \"|\" \";\" entry \"\${entry}\")
    list(GET entry 0 name)
    list(GET entry 1 font)
    set(target \"\${font}\")
    if(CMAKE_INSTALL_PREFIX MATCHES \"(^|/)usr/?$\" AND font MATCHES \"^/usr/share/\")
      string(REGEX REPLACE \"^/usr/share/\" \"../../\" target \"\${font}\")
    endif()
    get_filename_component(folder \"\${crib_data}/\${name}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    file(REMOVE \"\${crib_data}/\${name}\")
    file(CREATE_LINK \"\${target}\" \"\${crib_data}/\${name}\" SYMBOLIC)
    message(STATUS \"Link: \${crib_data}/\${name} -> \${target}\")
  endforeach()
" COMPONENT data)
crib_package_docs(data cribbage-data)

install(TARGETS cribbage-server RUNTIME DESTINATION bin COMPONENT server)
install(PROGRAMS $<TARGET_FILE:loadgen> DESTINATION bin RENAME cribbage-loadgen COMPONENT server)
# Installed as a renamed file rather than a target, so a stripping install (cpack, install --strip)
# strips it here.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/cribbage-loadgen\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
" COMPONENT server)
install(FILES ${CRIB_PACKAGING_DIR}/lintian/cribbage-server DESTINATION share/lintian/overrides COMPONENT server)
set(crib_server_docs ${PROJECT_SOURCE_DIR}/README.md)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/protocol.md)
  list(APPEND crib_server_docs ${PROJECT_SOURCE_DIR}/docs/protocol.md)
endif()
crib_package_docs(server cribbage-server ${crib_server_docs})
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
  # Several servers on one machine (docs/cluster.md): the same unit as a template, each instance
  # with its own configuration, state and runtime folders.
  file(READ \"${PROJECT_BINARY_DIR}/packaging/cribbage-server.service\" crib_unit)
  foreach(pair
      \"Description=Cribbage game server|Description=Cribbage game server %i, one of several sharing Redis\"
      \"\${CRIB_CONFIGDIR}/serverconfig.conf|\${CRIB_CONFIGDIR}/serverconfig-%i.conf\"
      \"StateDirectory=cribbage|StateDirectory=cribbage/%i\" \"WorkingDirectory=%S/cribbage|WorkingDirectory=%S/cribbage/%i\"
      \"RuntimeDirectory=cribbage|RuntimeDirectory=cribbage-%i\" \"/run/cribbage/|/run/cribbage-%i/\")
    string(REPLACE \"|\" \";\" pair \"\${pair}\")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(REPLACE \"\${from}\" \"\${to}\" crib_unit \"\${crib_unit}\")
  endforeach()
  file(WRITE \"${PROJECT_BINARY_DIR}/packaging/cribbage-server@.service\" \"\${crib_unit}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\" TYPE FILE
    FILES \"${PROJECT_BINARY_DIR}/packaging/cribbage-server.service\" \"${PROJECT_BINARY_DIR}/packaging/cribbage-server@.service\")
" COMPONENT server)
