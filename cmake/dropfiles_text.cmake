# dropfiles_text: reader choice, write-back dispatch, the line engine and the text formats.
list(APPEND HW_KIT_SOURCES
  kit/dropfiles/callinfo_bbs.cpp
  kit/dropfiles/door32_sys.cpp
  kit/dropfiles/door_sys.cpp
  kit/dropfiles/dorinfo_def.cpp
  kit/dropfiles/getsys.cpp
  kit/dropfiles/gtuser_bbs.cpp
  kit/dropfiles/line_file.cpp
  kit/dropfiles/putsys.cpp
  kit/dropfiles/sfdoors_dat.cpp
  kit/dropfiles/tribbs_sys.cpp
  kit/dropfiles/userinfo_dat.cpp
)
list(APPEND HW_UNIT_TESTS
  tests/unit/callinfo_bbs_test.cpp
  tests/unit/door32_sys_test.cpp
  tests/unit/dropfile_tolerance_test.cpp
  tests/unit/door_sys_test.cpp
  tests/unit/dorinfo_def_test.cpp
  tests/unit/getsys_test.cpp
  tests/unit/gtuser_bbs_test.cpp
  tests/unit/line_file_test.cpp
  tests/unit/putsys_test.cpp
  tests/unit/sfdoors_dat_test.cpp
  tests/unit/tribbs_sys_test.cpp
  tests/unit/userinfo_dat_test.cpp
)
list(APPEND HW_TEST_SUPPORT
  tests/support/drop_door.cpp
)
