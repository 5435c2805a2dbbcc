# kit/serial: the caller's line (device and inherited-descriptor lines, telnet, port naming).
list(APPEND HW_KIT_SOURCES
  kit/serial/serial.cpp
)
list(APPEND HW_UNIT_TESTS
  tests/unit/scripted_line_test.cpp
)
list(APPEND HW_TEST_SUPPORT
  tests/support/pty_pair.cpp
  tests/support/scripted_line.cpp
)
