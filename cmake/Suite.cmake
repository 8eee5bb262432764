# Helpers shared by the three programs and their tests.
#
#   suite_gtest(NAME n LABEL unit|gui SOURCES ... [LIBS ...])
#     A GoogleTest executable run by ctest; gui tests run offscreen.
#   suite_script_test(NAME n LABEL e2e SCRIPT file [ARGS ...] [TIMEOUT s])
#     A bash script run by ctest with BIN (the programs), ARTEFACTS (where
#     screenshots go) and SRC (the source tree) in its environment.
#   suite_fuzz(NAME fuzz_x SOURCES ... [LIBS ...] CORPUS dir)
#     A libFuzzer target (LLVMFuzzerTestOneInput) for a parser of outside
#     input, seeded from the files in CORPUS. libFuzzer needs clang, so the
#     targets are built in a tree of their own, <build>/fuzz, configured with
#     clang and -DSUITE_FUZZ=ON (address and undefined-behaviour sanitizers
#     on), which the main build builds and updates as one step. The main tree
#     runs each target as a ctest test labelled `fuzz` for SUITE_FUZZ_RUNS
#     inputs; scripts/fuzz.sh runs them for as long as you like.
#   suite_program_files(TARGET t NAME n [ICON_SIZE px] [HELP folder])
#     How every program installs, from packaging/<t>/: the program as
#     bin/<n> (the build tree keeps bin/<t>), the desktop entry
#     <n>.desktop.in naming the installed program, the icons <n>.svg (and
#     <n>.png of ICON_SIZE) in the hicolor theme, the manual page <n>.1, the
#     AppStream data <n>.metainfo.xml.in, and the HTML help in
#     share/<n>/help, where the program looks beside its bin/ folder (copied
#     there in the build tree too).
#
# Tests labelled e2e need a display (Xvfb); they are left out when
# SUITE_BUILD_E2E is off.

set(SUITE_APPSTREAM_DOMAIN org.kelmar CACHE STRING "The reversed domain before each program's AppStream id")
# Installed folders are 0755 whatever the umask of whoever installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(SUITE_HOMEPAGE_URL "https://kelmar.org/" CACHE STRING "The suite's home page (https://...), in the AppStream data and the package")
set(SUITE_SCREENSHOT_URL "" CACHE STRING "Where packaging/screenshots/ is published (https://...); empty: no screenshots listed")

set(SUITE_ARTEFACTS_DIR ${CMAKE_BINARY_DIR}/artefacts)
file(MAKE_DIRECTORY ${SUITE_ARTEFACTS_DIR})

# Every test runs under the reaper, which ends whatever the test started
# (daemons included) when the test ends or is killed.
if(BUILD_TESTING)
  find_program(SUITE_PYTHON3 NAMES python3 REQUIRED)
endif()
set(SUITE_TEST_RUNNER ${SUITE_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/support/reaper.py)

function(suite_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(T_LABEL STREQUAL "e2e" AND NOT SUITE_BUILD_E2E)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock suite_gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${SUITE_TEST_RUNNER} $<TARGET_FILE:${T_NAME}>)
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
  add_test(NAME ${T_NAME} COMMAND ${SUITE_TEST_RUNNER} bash ${T_SCRIPT} ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "ARTEFACTS=${SUITE_ARTEFACTS_DIR};SRC=${PROJECT_SOURCE_DIR};BIN=${CMAKE_BINARY_DIR}/bin;E2E_LIB=${PROJECT_SOURCE_DIR}/tests/e2e/lib.sh")
endfunction()

# The fuzz tree: everything compiled for libFuzzer and the sanitizers.
option(SUITE_FUZZ "This tree builds only the fuzz targets (needs clang)" OFF)
set(SUITE_FUZZ_RUNS 4000 CACHE STRING "Inputs each fuzz test tries")
if(SUITE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SUITE_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_custom_target(suite_fuzzers)
else()
  find_program(SUITE_CLANGXX NAMES clang++-14 clang++)
  if(SUITE_CLANGXX AND BUILD_TESTING)
    option(SUITE_FUZZ_TESTS "Build the fuzz targets (with clang) and run them as tests" ON)
  else()
    set(SUITE_FUZZ_TESTS OFF)
  endif()
  if(SUITE_FUZZ_TESTS)
    include(ExternalProject)
    set(SUITE_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
    ExternalProject_Add(suite_fuzz_tree
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${SUITE_FUZZ_DIR}
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${SUITE_CLANGXX} -DSUITE_FUZZ=ON -DBUILD_TESTING=OFF
                 -DCMAKE_BUILD_TYPE=RelWithDebInfo
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      USES_TERMINAL_BUILD OFF)
  endif()
endif()

function(suite_fuzz)
  cmake_parse_arguments(T "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(SUITE_FUZZ)
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
    target_link_options(${T_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    add_dependencies(suite_fuzzers ${T_NAME})
  elseif(SUITE_FUZZ_TESTS)
    # New inputs the run finds go to a scratch corpus; the seeds stay as they are.
    set(found ${CMAKE_BINARY_DIR}/fuzz-corpus/${T_NAME})
    set(crashes ${SUITE_ARTEFACTS_DIR}/fuzz)
    file(MAKE_DIRECTORY ${found} ${crashes})
    add_test(NAME ${T_NAME}
      COMMAND ${SUITE_TEST_RUNNER} ${SUITE_FUZZ_DIR}/fuzzers/${T_NAME} -runs=${SUITE_FUZZ_RUNS} -rss_limit_mb=2048
              -artifact_prefix=${crashes}/${T_NAME}- ${found} ${T_CORPUS})
    set_tests_properties(${T_NAME} PROPERTIES LABELS fuzz TIMEOUT 600
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
  endif()
endfunction()

function(suite_program_files)
  cmake_parse_arguments(P "" "TARGET;NAME;ICON_SIZE;HELP" "" ${ARGN})
  set(packaging ${PROJECT_SOURCE_DIR}/packaging/${P_TARGET})
  # Installed under the name users see: a bin/time would shadow the shell's
  # timing command, and menu and dialer are names other packages use.
  install(PROGRAMS $<TARGET_FILE:${P_TARGET}> DESTINATION bin RENAME ${P_NAME})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${P_NAME}\")
    endif()")

  # One reverse-DNS id names the desktop entry, the icons and the AppStream
  # data (org.kelmar.Vantrel): desktops that know a program by its id
  # (GNOME's shortcuts portal) find its entry under it.
  string(SUBSTRING ${P_NAME} 0 1 first)
  string(SUBSTRING ${P_NAME} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(appstream_id ${SUITE_APPSTREAM_DOMAIN}.${first}${rest})

  # The entry is written at install time, when the prefix is final
  # (cmake --install --prefix may change it).
  set(entry ${CMAKE_CURRENT_BINARY_DIR}/${appstream_id}.desktop)
  install(CODE "
    set(entry_template \"${packaging}/${P_NAME}.desktop.in\")
    set(entry_program \"${P_NAME}\")
    set(entry_id \"${appstream_id}\")
    set(entry_file \"${entry}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake\")")

  install(FILES ${packaging}/${P_NAME}.svg DESTINATION share/icons/hicolor/scalable/apps
    RENAME ${appstream_id}.svg)
  if(P_ICON_SIZE)
    install(FILES ${packaging}/${P_NAME}.png
      DESTINATION share/icons/hicolor/${P_ICON_SIZE}x${P_ICON_SIZE}/apps RENAME ${appstream_id}.png)
  endif()

  if(P_HELP)
    add_custom_command(TARGET ${P_TARGET} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${P_HELP} ${CMAKE_BINARY_DIR}/share/${P_NAME}/help)
    install(DIRECTORY ${P_HELP}/ DESTINATION share/${P_NAME}/help
      DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()

  # The manual page, compressed as Debian keeps them (no time stamp inside).
  set(man ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}.1.gz)
  add_custom_command(OUTPUT ${man}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" _ ${packaging}/${P_NAME}.1 ${man}
    DEPENDS ${packaging}/${P_NAME}.1 VERBATIM)
  add_custom_target(${P_TARGET}_manual ALL DEPENDS ${man})
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # AppStream data for software centres, with the screenshots where
  # SUITE_SCREENSHOT_URL publishes packaging/screenshots/.
  file(READ ${packaging}/${P_NAME}.metainfo.xml.in metainfo)
  if(SUITE_SCREENSHOT_URL)
    string(REPLACE "@SCREENSHOT_URL@" "${SUITE_SCREENSHOT_URL}" metainfo "${metainfo}")
  else()
    string(REGEX REPLACE "\n *<screenshots>.*</screenshots>" "" metainfo "${metainfo}")
  endif()
  string(REPLACE "@APPSTREAM_ID@" "${appstream_id}" metainfo "${metainfo}")
  string(REPLACE "@HOMEPAGE_URL@" "${SUITE_HOMEPAGE_URL}" metainfo "${metainfo}")
  set(metainfo_file ${CMAKE_CURRENT_BINARY_DIR}/${appstream_id}.metainfo.xml)
  file(CONFIGURE OUTPUT ${metainfo_file} CONTENT "${metainfo}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/${P_NAME}.metainfo.xml.in)
  install(FILES ${metainfo_file} DESTINATION share/metainfo)
endfunction()
