# Test helpers shared by every program's tests.
#
#   suite_gtest(NAME n LABEL unit|gui SOURCES ... [LIBS ...])
#     A GoogleTest executable run by ctest; gui tests run offscreen.
#   suite_script_test(NAME n LABEL e2e SCRIPT file [ARGS ...] [TIMEOUT s])
#     A bash script run by ctest with BIN (the programs), ARTEFACTS (where
#     screenshots go) and SRC (the source tree) in its environment.

set(SUITE_ARTEFACTS_DIR ${CMAKE_BINARY_DIR}/artefacts)
file(MAKE_DIRECTORY ${SUITE_ARTEFACTS_DIR})

function(suite_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock suite_gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "ARTEFACTS=${SUITE_ARTEFACTS_DIR}" "SRC=${PROJECT_SOURCE_DIR}" "BIN=${CMAKE_BINARY_DIR}/bin")
  if(T_LABEL STREQUAL "gui")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

function(suite_script_test)
  cmake_parse_arguments(T "" "NAME;LABEL;SCRIPT;TIMEOUT" "ARGS" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "ARTEFACTS=${SUITE_ARTEFACTS_DIR};SRC=${PROJECT_SOURCE_DIR};BIN=${CMAKE_BINARY_DIR}/bin;E2E_LIB=${PROJECT_SOURCE_DIR}/tests/e2e/lib.sh")
endfunction()
