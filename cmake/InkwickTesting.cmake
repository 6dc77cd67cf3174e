# SPDX-License-Identifier: GPL-3.0-or-later
# inkwick_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest program per folder; tests run without a display (offscreen Qt) and
# with Qt's test mode, so no test touches the user's own settings.
function(inkwick_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/testsupport/TestDefaults.cpp)
  # The same environment when the program is run on its own (see TestDefaults.cpp).
  target_compile_definitions(${name} PRIVATE
      INKWICK_TEST_ENCHANT_DIR="${PROJECT_BINARY_DIR}/tests/enchant")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(env
      "QT_QPA_PLATFORM=offscreen"
      # The spelling check's word lists of a folder of the build, never the person's.
      "ENCHANT_CONFIG_DIR=${PROJECT_BINARY_DIR}/tests/enchant"
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
