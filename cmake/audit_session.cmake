# audit_session: faults found in the door session around the menu, one case each.
list(APPEND HW_UNIT_TESTS
  tests/unit/audit_session_test.cpp
)
