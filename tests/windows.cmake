# The tests of the Windows build.
#
# In the cross build: the Windows platform layer on the real system
# (*_win32_test.cc) runs under wine like the unit tests, and a host build of
# the end-to-end tests in host/ drives ray2mml.exe from outside; its tests
# join this build's ctest under the prefix "exe.".
#
# In that host build (RAY2MML_WINDOWS_TOOL set): every end-to-end test is
# built once more, into windows_tool_tests, to run against ray2mml.exe through
# wine, together with the tests that compare it with the POSIX build
# (*_wine_test.cc).

if(WIN32)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_run)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 wine_prefix)

  file(GLOB_RECURSE windows_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_win32_test.cc)
  add_executable(windows_tests ${windows_test_sources} support/sjis_text_win32.cc support/crlf_text.cc support/win32_scratch.cc
    support/test_support.cc support/test_support_win32.cc)
  target_link_libraries(windows_tests PRIVATE ray2mml_win32 ray2mml_core GTest::gtest_main)
  target_include_directories(windows_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(windows_tests DISCOVERY_TIMEOUT 30)

  add_executable(launch support/win32_launch.cc)

  add_test(NAME WindowsExe.NeedsNoDllBeyondTheSystems
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXE=$<TARGET_FILE:ray2mml>
      -P ${CMAKE_CURRENT_SOURCE_DIR}/support/system_dlls_only.cmake)

  # The prefix is made once, before the first test list is asked for.
  add_custom_command(OUTPUT ${wine_prefix}/.made-by-wine-run
    COMMAND ${wine_run} ${wine_prefix} cmd /c exit
    VERBATIM)
  add_custom_target(wine_prefix DEPENDS ${wine_prefix}/.made-by-wine-run)
  add_dependencies(unit_tests wine_prefix)
  add_dependencies(windows_tests wine_prefix)

  include(ExternalProject)
  include(ProcessorCount)
  ProcessorCount(host_jobs)
  if(host_jobs EQUAL 0)
    set(host_jobs 2)
  endif()
  set(host_build ${CMAKE_BINARY_DIR}/host)
  ExternalProject_Add(host_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_build}
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DRAY2MML_WINDOWS_TOOL=$<TARGET_FILE:ray2mml>
      -DRAY2MML_WINDOWS_LAUNCHER=$<TARGET_FILE:launch>
      -DRAY2MML_WINDOWS_TESTS=$<TARGET_FILE:windows_tests>
      -DRAY2MML_WINE_RUN=${wine_run}
      -DRAY2MML_WINE_PREFIX=${wine_prefix}
    # Its own make, not this build's: the jobs of the two do not mix.
    BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS
      ${CMAKE_COMMAND} --build ${host_build} --target windows_tool_tests --parallel ${host_jobs}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    DEPENDS ray2mml launch windows_tests wine_prefix)

  set(host_tests ${host_build}/tests/windows_tool_tests[1]_include.cmake)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/host_tests.cmake
    "if(EXISTS \"${host_tests}\")\n  include(\"${host_tests}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/host_tests.cmake)
elseif(RAY2MML_WINDOWS_TOOL)
  file(GLOB_RECURSE windows_tool_test_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*_e2e_test.cc
    ${CMAKE_CURRENT_SOURCE_DIR}/*_wine_test.cc)
  add_executable(windows_tool_tests ${windows_tool_test_sources} ${tool_test_support})
  target_link_libraries(windows_tool_tests PRIVATE ray2mml_posix ray2mml_core GTest::gtest_main util)
  target_include_directories(windows_tool_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(windows_tool_tests PRIVATE
    RAY2MML_BINARY="$<TARGET_FILE:ray2mml>"
    RAY2MML_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    RAY2MML_WINDOWS_TOOL="${RAY2MML_WINDOWS_TOOL}"
    RAY2MML_WINDOWS_LAUNCHER="${RAY2MML_WINDOWS_LAUNCHER}"
    RAY2MML_WINDOWS_TESTS="${RAY2MML_WINDOWS_TESTS}"
    RAY2MML_WINE_RUN="${RAY2MML_WINE_RUN}"
    RAY2MML_WINE_PREFIX="${RAY2MML_WINE_PREFIX}")
  add_dependencies(windows_tool_tests ray2mml)

  # Wine takes the ANSI code page 932 from a Japanese locale, made here for
  # the tests alone and found through LOCPATH.
  set(test_locales ${CMAKE_BINARY_DIR}/locales)
  add_custom_command(OUTPUT ${test_locales}/ja_JP.UTF-8/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${test_locales}
    COMMAND localedef -c -i ja_JP -f UTF-8 ${test_locales}/ja_JP.UTF-8 || test -f ${test_locales}/ja_JP.UTF-8/LC_CTYPE
    VERBATIM)
  add_custom_target(test_locales DEPENDS ${test_locales}/ja_JP.UTF-8/LC_CTYPE)
  add_dependencies(windows_tool_tests test_locales)
  target_compile_definitions(windows_tool_tests PRIVATE RAY2MML_LOCALES="${test_locales}")
  gtest_discover_tests(windows_tool_tests TEST_PREFIX "exe." DISCOVERY_TIMEOUT 30)
endif()
