# kit/console input side: line input, status lines, hot keys, chat, shell.
list(APPEND HW_KIT_SOURCES
  kit/console/chat.cpp
  kit/console/hot_keys.cpp
  kit/console/input_line.cpp
  kit/console/shell.cpp
  kit/console/status_lines.cpp
)
list(APPEND HW_UNIT_TESTS
)
list(APPEND HW_TEST_SUPPORT
)
