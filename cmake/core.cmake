# kit/core: caller record, door, errors, numbers, clock, start-up and shut-down, watch, error trap.
list(APPEND HW_KIT_SOURCES
  kit/core/child_signals.cpp
  kit/core/clock.cpp
  kit/core/command_line.cpp
  kit/core/config_file.cpp
  kit/core/door.cpp
  kit/core/end_door.cpp
  kit/core/error_trap.cpp
  kit/core/errors.cpp
  kit/core/files.cpp
  kit/core/font8x8.cpp
  kit/core/hngwrk.cpp
  kit/core/numbers.cpp
  kit/core/signals.cpp
  kit/core/start_door.cpp
  kit/core/watch.cpp
)
list(APPEND HW_UNIT_TESTS
  tests/unit/enddoor_test.cpp
  tests/unit/error_trap_test.cpp
  tests/unit/files_test.cpp
  tests/unit/hngwrk_test.cpp
  tests/unit/numbers_test.cpp
  tests/unit/startup_test.cpp
  tests/unit/watch_test.cpp
)
list(APPEND HW_TEST_SUPPORT
  tests/support/manual_clock.cpp
  tests/support/temp_dir.cpp
)
