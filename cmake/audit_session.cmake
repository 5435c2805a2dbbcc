# audit_session: faults found in the door session around the menu, as failing (disabled) cases.
list(APPEND HW_UNIT_TESTS
  tests/unit/audit_session_test.cpp
)
