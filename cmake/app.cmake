# app: the Lanternhall menu (app/lhall.cpp is the main; the menu's steps are listed here).
set(HW_APP_SOURCES
  app/child_program.cpp
  app/door_process.cpp
  app/menu.cpp
  app/menu_files.cpp
  app/menu_rules.cpp
)
# The pure menu rules are unit-tested in the one test binary.
list(APPEND HW_UNIT_TESTS
  app/menu_files.cpp
  app/menu_rules.cpp
  tests/unit/menu_files_test.cpp
  tests/unit/menu_rules_test.cpp
)
# Benchmarks (not part of the build or the tests; `make bench`).
include(${CMAKE_SOURCE_DIR}/bench/bench.cmake)
