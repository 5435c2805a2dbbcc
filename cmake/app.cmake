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

# lhall is linked as a static PIE: a door is started once per call and waits for hours,
# often many at once, and a static binary starts without loading and relocating the shared
# C++ and C libraries and maps only the library code it uses (peak resident size 3.2 MiB
# dynamic, 1.5 MiB static, measured by bench/). A static PIE rather than a plain static
# binary, because the plain one registers its unwind tables and sorts them at the first
# exception, which cost 2 ms of processor time at every end of the door (EndDoor ends by
# throwing). The objects are position-independent already (the compiler's default here).
# Sanitizer builds stay dynamic.
option(HW_STATIC_LHALL "Link lhall as a static PIE" ON)
if(HW_STATIC_LHALL AND NOT HW_SANITIZE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL target_link_options lhall PRIVATE -static-pie)
endif()

# Section garbage collection: every function and object in a section of its own, and the
# linker drops those nothing reaches (from the kit and from the static C and C++ libraries).
# lhall is installed stripped (`cmake --install <build> --strip`); the bench runs a
# stripped copy.
add_compile_options(-ffunction-sections -fdata-sections)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL target_link_options lhall PRIVATE -Wl,--gc-sections)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL install TARGETS lhall RUNTIME DESTINATION bin)
