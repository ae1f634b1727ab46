# Helpers that keep the per-folder CMake files short.
#
# zk_library(NAME [SOURCES_DIR dir] [ONLY base...] [EXCLUDE base...] LINKS ...):
# a static library of every .cpp and .h in the folder (not its subfolders),
# or of the files named ONLY (by base name), less those named EXCLUDE, built
# with the project settings. Every library is listed for the layers check.
function(zk_library name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "ONLY;EXCLUDE;LINKS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp ${ARG_SOURCES_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(ARG_ONLY)
    list(JOIN ARG_ONLY "|" only)
    list(FILTER sources INCLUDE REGEX "/(${only})\\.(cpp|h)$")
  endif()
  if(ARG_EXCLUDE)
    list(JOIN ARG_EXCLUDE "|" excluded)
    list(FILTER sources EXCLUDE REGEX "/(${excluded})\\.(cpp|h)$")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE zk_warnings)
  zk_list_for_layers_check(${name})
endfunction()

# Every library of the project goes into a list of its sources and direct
# links (zk_write_layers_list), which the layers check reads.
function(zk_list_for_layers_check name)
  set_property(GLOBAL APPEND PROPERTY zk_listed_libraries ${name})
endfunction()

# zk_write_layers_list(FILE): after the last library is made, one line per
# library: "name<TAB>folder<TAB>links<TAB>sources", lists separated by ";".
function(zk_write_layers_list file)
  get_property(libraries GLOBAL PROPERTY zk_listed_libraries)
  set(lines "")
  foreach(library ${libraries})
    string(APPEND lines "${library}\t$<TARGET_PROPERTY:${library},SOURCE_DIR>\t"
      "$<TARGET_PROPERTY:${library},LINK_LIBRARIES>\t"
      "$<TARGET_PROPERTY:${library},SOURCES>\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()

# Tests never reach the desktop session's bus (no notification of a test
# ring pops up on the developer's screen; those that need a bus start one)
# and keep what the program records (missed calls, the identity key and
# pins a talk window makes) in the build tree.
set(zk_test_private_env
  "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zandrik-tests-have-no-session-bus"
  "XDG_STATE_HOME=${PROJECT_BINARY_DIR}/test-state"
  "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config")

# zk_tests(LINKS ... [ENV ...]): one QtTest executable and one CTest test per
# test_*.cpp in the calling folder.
function(zk_tests)
  cmake_parse_arguments(ARG "" "" "LINKS;ENV" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(RELATIVE_PATH prefix ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${prefix}")
  foreach(test ${tests})
    get_filename_component(base ${test} NAME_WE)
    set(target ${prefix}_${base})
    add_executable(${target} ${test})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} zk_test_support zk_testing Qt6::Test
      zk_warnings)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZK_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZK_BUILD_DIR=${PROJECT_BINARY_DIR};${zk_test_private_env};${ARG_ENV}")
  endforeach()
endfunction()
