# dropfiles_binary: the binary record buffer and table engine, PCBOARD.SYS with PCBOARD.DAT,
# the user file and the caller log, and USERS.SYS.
list(APPEND HW_KIT_SOURCES
  kit/dropfiles/caller_log.cpp
  kit/dropfiles/dos_path.cpp
  kit/dropfiles/pcboard_dat.cpp
  kit/dropfiles/pcboard_sys.cpp
  kit/dropfiles/pcboard_user_file.cpp
  kit/dropfiles/record_buffer.cpp
  kit/dropfiles/record_table.cpp
  kit/dropfiles/users_sys.cpp
)
list(APPEND HW_UNIT_TESTS
  tests/unit/pcboard_sys_test.cpp
  tests/unit/record_buffer_test.cpp
  tests/unit/users_sys_test.cpp
)
list(APPEND HW_TEST_SUPPORT
  tests/support/pcboard_fixture.cpp
  tests/support/pcboard_fixture_door.cpp
)
