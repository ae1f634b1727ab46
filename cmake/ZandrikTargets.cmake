# Helpers that keep the per-folder CMake files short.
#
# zk_library(NAME [SOURCES_DIR dir] LINKS ...): a static library of every
# .cpp in the folder (not its subfolders), built with the project settings.
function(zk_library name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "LINKS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp ${ARG_SOURCES_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE zk_warnings)
endfunction()

# Tests never reach the desktop session's bus (no notification of a test
# ring pops up on the developer's screen; those that need a bus start one)
# and keep what the program records (missed calls) in the build tree.
set(zk_test_private_env
  "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zandrik-tests-have-no-session-bus"
  "XDG_STATE_HOME=${PROJECT_BINARY_DIR}/test-state")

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
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} zk_test_support Qt6::Test zk_warnings)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZK_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZK_BUILD_DIR=${PROJECT_BINARY_DIR};${zk_test_private_env};${ARG_ENV}")
  endforeach()
endfunction()
