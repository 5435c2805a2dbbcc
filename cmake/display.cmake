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
  tests/unit/display_test.cpp
)
list(APPEND HW_TEST_SUPPORT
  tests/support/recording_console.cpp
)
