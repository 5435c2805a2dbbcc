# kit/serial: the caller's line (device and inherited-descriptor lines, telnet, port naming).
list(APPEND HW_KIT_SOURCES
  kit/serial/caller_line.cpp
  kit/serial/descriptor_line.cpp
  kit/serial/device_line.cpp
  kit/serial/port_naming.cpp
  kit/serial/serial.cpp
  kit/serial/stream_line.cpp
  kit/serial/system_port.cpp
  kit/serial/telnet.cpp
  kit/serial/tty_mode.cpp
)
list(APPEND HW_UNIT_TESTS
  tests/unit/caller_line_test.cpp
  tests/unit/port_naming_test.cpp
  tests/unit/scripted_line_test.cpp
  tests/unit/serial_line_test.cpp
  tests/unit/serial_test.cpp
  tests/unit/telnet_test.cpp
)
list(APPEND HW_TEST_SUPPORT
  tests/support/pty_pair.cpp
  tests/support/scripted_line.cpp
)
