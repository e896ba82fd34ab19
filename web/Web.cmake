# The browser build: the same tree configured with emcmake (scripts/build-web.sh). It builds the
# libraries the app needs, without the parts that need sockets of their own, threads, Asio or
# CivetWeb, and the page around the app (web/CMakeLists.txt). SDL2 and its companions come from the
# prefix that build-web.sh fills from Debian's source packages.

# The page catches what the code throws, as the desktop app does.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

find_package(SDL2 REQUIRED CONFIG)
# SDL2_image was built on stb_image (PNG, JPEG) and miniz (saving PNG); its package file asks for
# libjpeg and libpng all the same, which nothing here links.
foreach(unused JPEG::JPEG PNG::PNG)
  add_library(${unused} INTERFACE IMPORTED)
endforeach()
find_package(SDL2_image REQUIRED CONFIG)
find_package(Freetype REQUIRED)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
# libsodium, built from Debian's source package into the same prefix, under the name the native
# build's pkg-config gives it.
find_path(SODIUM_INCLUDE_DIR sodium.h REQUIRED)
find_library(SODIUM_LIBRARY NAMES libsodium.a sodium REQUIRED)
add_library(PkgConfig::SODIUM INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::SODIUM PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_INCLUDE_DIR} INTERFACE_LINK_LIBRARIES ${SODIUM_LIBRARY})
foreach(lib SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()

# The libraries' link checks link a whole archive, which CMake knows for no emscripten linker;
# wasm-ld takes the same options as GNU ld.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Sources that only the native programs build: the server's sockets, Asio loop and threads, and
# CivetWeb's admin port. The page's own server is the lobby alone (app/PageServer). The page keeps
# the app's own records in SQLite (built for it by build-web.sh), but makes no player key.
set(CRIB_NATIVE_ONLY_SOURCES server/GameServer.cpp server/ServerLoop.cpp server/TcpLink.cpp
  server/AdminHttpInterface.cpp server/ServerMain.cpp server/RecordStore.cpp server/RecordWriter.cpp
  records/PlayerKey.cpp server/SqliteSnapshotStore.cpp server/SnapshotWriter.cpp server/SnapshotKeeper.cpp
  server/SettingsReload.cpp server/Cluster.cpp server/RedisLink.cpp server/RedisSnapshotStore.cpp)
# Libraries of the native build that the browser has no use for: the admin and web ports, and the
# room snapshots' file.
set(CRIB_NATIVE_ONLY_DEPS civetweb::civetweb crib_webdoor Threads::Threads SQLite::SQLite3 PkgConfig::CRIB_HIREDIS)

# crib_library(NAME DEPS ...): as the native one, less the native-only sources and libraries.
function(crib_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(native ${CRIB_NATIVE_ONLY_SOURCES})
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/src/${native})
  endforeach()
  list(REMOVE_ITEM A_DEPS ${CRIB_NATIVE_ONLY_DEPS})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# The server library names the folder of Asio's headers; here it is an empty one, so that anything
# of the page that includes Asio fails to build.
set(ASIO_INCLUDE_DIR ${PROJECT_BINARY_DIR}/no-asio CACHE PATH "Asio's headers: none in the browser" FORCE)
file(MAKE_DIRECTORY ${ASIO_INCLUDE_DIR})

foreach(dir util model records net server engine display ui screens app)
  if(EXISTS ${PROJECT_SOURCE_DIR}/src/${dir}/CMakeLists.txt)
    add_subdirectory(src/${dir})
  endif()
endforeach()
add_subdirectory(web)
