# display: the colour-code writer, clear to end of line, pauses, detection, file viewers, Top Ten.
list(APPEND HW_KIT_SOURCES
  kit/display/clreol.cpp
  kit/display/detect_graphics.cpp
  kit/display/display.cpp
  kit/display/file_view.cpp
  kit/display/pauses.cpp
  kit/display/top_ten.cpp
)
list(APPEND HW_UNIT_TESTS
  tests/unit/clreol_test.cpp
  tests/unit/detect_graphics_test.cpp
  tests/unit/compact_output_test.cpp
  tests/unit/display_test.cpp
  tests/unit/file_view_test.cpp
  tests/unit/pauses_test.cpp
  tests/unit/top_ten_test.cpp
)
list(APPEND HW_TEST_SUPPORT
  tests/support/recording_console.cpp
)

# The sample door: a small door program on the kit, the one a door author reads first. It
# uses the same process wiring as lhall.
add_executable(sampledoor examples/sampledoor/sample_door.cpp app/door_process.cpp)
target_link_libraries(sampledoor PRIVATE hingework)
