# console: the local screen model, its terminal renderer, key decoding and the consoles.
list(APPEND HW_KIT_SOURCES
  kit/console/cp437.cpp
  kit/console/headless_console.cpp
  kit/console/keys.cpp
  kit/console/terminal_console.cpp
  kit/console/terminal_renderer.cpp
  kit/console/text_screen.cpp
  kit/display/scrsave.cpp
)
list(APPEND HW_UNIT_TESTS
  tests/unit/cp437_test.cpp
  tests/unit/keys_test.cpp
  tests/unit/scrsave_test.cpp
  tests/unit/terminal_console_test.cpp
  tests/unit/terminal_renderer_test.cpp
  tests/unit/text_screen_test.cpp
)
list(APPEND HW_TEST_SUPPORT
)
