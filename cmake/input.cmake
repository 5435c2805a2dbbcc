# kit/console input side: line input, status lines, hot keys, chat, shell.
list(APPEND HW_KIT_SOURCES
  kit/console/chat.cpp
  kit/console/hot_keys.cpp
  kit/console/input_line.cpp
  kit/console/shell.cpp
  kit/console/status_lines.cpp
)
list(APPEND HW_UNIT_TESTS
  tests/unit/chat_test.cpp
  tests/unit/hot_keys_test.cpp
  tests/unit/input_line_test.cpp
  tests/unit/shell_test.cpp
  tests/unit/status_lines_test.cpp
)
list(APPEND HW_TEST_SUPPORT
)
# Benchmark of the wait: idle processor time and echo latency on a real pty.
add_executable(input_wait_bench bench/input_wait_bench.cpp)
target_link_libraries(input_wait_bench PRIVATE hingework util)
