# Every test executable, so a sanitizer build can build just what its test run needs.
add_custom_target(crib_all_tests)

# crib_library(NAME DEPS ...): one static library from every .cpp of the calling folder.
function(crib_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
  # Every object of the library, linked with nothing but what DEPS names: a call into a library
  # above it fails here, even where a program that links everything would have found the symbol.
  add_executable(${name}_links ${PROJECT_SOURCE_DIR}/cmake/LinkCheck.cpp)
  target_link_libraries(${name}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()

# crib_tests(NAME LIBS ... [LABELS ...] [SOURCES ...]): a GoogleTest executable registered with CTest.
# Without SOURCES it takes every .cpp of the calling folder (not of its sub-folders).
function(crib_tests name)
  cmake_parse_arguments(A "" "" "LIBS;LABELS;SOURCES" ${ARGN})
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${srcs})
  add_dependencies(crib_all_tests ${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  if(A_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS "${A_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
  endif()
endfunction()

# crib_version_tests(TARGET NAME ...): each program answers --version with its name and the one
# version number of the build, and nothing else.
function(crib_version_tests)
  while(ARGN)
    list(POP_FRONT ARGN target name)
    if(TARGET ${target})
      add_test(NAME ${name}_version COMMAND ${target} --version)
      # A build of just the tests (the sanitizer runs) must build what they run.
      add_dependencies(crib_all_tests ${target})
      string(REPLACE "." "\\." version "${PROJECT_VERSION}")
      set_tests_properties(${name}_version PROPERTIES PASS_REGULAR_EXPRESSION "^${name} ${version}\n$")
    endif()
  endwhile()
endfunction()
