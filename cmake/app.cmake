# app: the Lanternhall menu (app/lhall.cpp is the main; the menu's steps are listed here).
set(HW_APP_SOURCES
  app/child_program.cpp
  app/door_process.cpp
  app/menu.cpp
  app/menu_files.cpp
  app/menu_rules.cpp
)
# The wiring of a door process (signals, clock, line, console, Door), for every door program
# of the project: add ${HW_DOOR_PROCESS_SOURCES} to the program's sources.
set(HW_DOOR_PROCESS_SOURCES app/door_process.cpp)

# The menu is unit-tested in the one test binary (main and the process wiring are not).
list(APPEND HW_UNIT_TESTS
  app/child_program.cpp
  app/menu.cpp
  app/menu_files.cpp
  app/menu_rules.cpp
  tests/unit/child_program_test.cpp
  tests/unit/menu_files_test.cpp
  tests/unit/menu_rules_test.cpp
  tests/unit/menu_test.cpp
)
# Benchmarks (not part of the build or the tests; `make bench`).
include(${CMAKE_SOURCE_DIR}/bench/bench.cmake)

# lhall is linked statically: a door is started once per call and waits for hours, often
# many at once, and a static binary both starts faster (no loading and relocation of the
# shared C++ and C libraries) and maps only the library code it uses (peak resident size
# 3.2 MiB dynamic, 1.2 MiB static, measured by bench/). Sanitizer builds stay dynamic.
option(HW_STATIC_LHALL "Link lhall statically" ON)
if(HW_STATIC_LHALL AND NOT HW_SANITIZE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL target_link_options lhall PRIVATE -static)
endif()
