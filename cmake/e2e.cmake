# End-to-end tests: the real lhall binary on ptys, both screens read through libvterm.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

add_executable(e2e_tests
  ${CMAKE_SOURCE_DIR}/tests/e2e/door32_e2e_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/door_harness.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/dropfile_formats_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/menu_e2e_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/pcboard_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/sample_door_e2e_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/sysop_e2e_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/pcboard_fixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/temp_dir.cpp
)
target_include_directories(e2e_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(e2e_tests PRIVATE HW_LHALL_PATH="$<TARGET_FILE:lhall>"
  HW_SAMPLEDOOR_DIR="$<TARGET_FILE_DIR:sampledoor>" HW_EXAMPLES_DIR="${CMAKE_SOURCE_DIR}/examples")
target_link_libraries(e2e_tests PRIVATE GTest::gtest_main PkgConfig::VTERM)
add_dependencies(e2e_tests lhall sampledoor)
# Each case starts its own door on its own ptys, so the cases may run side by side.
gtest_discover_tests(e2e_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 LABELS e2e)
