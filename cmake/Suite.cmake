# Helpers shared by the three programs and their tests.
#
#   suite_gtest(NAME n LABEL unit|gui SOURCES ... [LIBS ...])
#     A GoogleTest executable run by ctest; gui tests run offscreen.
#   suite_script_test(NAME n LABEL e2e SCRIPT file [ARGS ...] [TIMEOUT s])
#     A bash script run by ctest with BIN (the programs), ARTEFACTS (where
#     screenshots go) and SRC (the source tree) in its environment.
#   suite_program_files(TARGET t NAME n [ICON_SIZE px] [HELP folder])
#     How every program installs: bin/<t>, the desktop entry
#     packaging/<t>/<n>.desktop.in naming the installed program, the icons
#     <n>.svg (and <n>.png of ICON_SIZE) in the hicolor theme, and the HTML
#     help in share/<n>/help, where the program looks beside its bin/ folder
#     (copied there in the build tree too).
#
# Tests labelled e2e need a display (Xvfb); they are left out when
# SUITE_BUILD_E2E is off.

set(SUITE_ARTEFACTS_DIR ${CMAKE_BINARY_DIR}/artefacts)
file(MAKE_DIRECTORY ${SUITE_ARTEFACTS_DIR})

function(suite_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(T_LABEL STREQUAL "e2e" AND NOT SUITE_BUILD_E2E)
    return()
  endif()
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
  if(T_LABEL STREQUAL "e2e" AND NOT SUITE_BUILD_E2E)
    return()
  endif()
  add_test(NAME ${T_NAME} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "ARTEFACTS=${SUITE_ARTEFACTS_DIR};SRC=${PROJECT_SOURCE_DIR};BIN=${CMAKE_BINARY_DIR}/bin;E2E_LIB=${PROJECT_SOURCE_DIR}/tests/e2e/lib.sh")
endfunction()

function(suite_program_files)
  cmake_parse_arguments(P "" "TARGET;NAME;ICON_SIZE;HELP" "" ${ARGN})
  set(packaging ${PROJECT_SOURCE_DIR}/packaging/${P_TARGET})
  install(TARGETS ${P_TARGET} RUNTIME DESTINATION bin)

  # The entry is written at install time, when the prefix is final
  # (cmake --install --prefix may change it).
  set(entry ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}.desktop)
  install(CODE "
    set(entry_template \"${packaging}/${P_NAME}.desktop.in\")
    set(entry_program \"${P_TARGET}\")
    set(entry_file \"${entry}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake\")")

  install(FILES ${packaging}/${P_NAME}.svg DESTINATION share/icons/hicolor/scalable/apps)
  if(P_ICON_SIZE)
    install(FILES ${packaging}/${P_NAME}.png
      DESTINATION share/icons/hicolor/${P_ICON_SIZE}x${P_ICON_SIZE}/apps)
  endif()

  if(P_HELP)
    add_custom_command(TARGET ${P_TARGET} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${P_HELP} ${CMAKE_BINARY_DIR}/share/${P_NAME}/help)
    install(DIRECTORY ${P_HELP}/ DESTINATION share/${P_NAME}/help)
  endif()
endfunction()
