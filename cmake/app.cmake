# app: the Lanternhall menu (app/lhall.cpp is the main; the menu's steps are listed here).
set(HW_APP_SOURCES
  app/menu_files.cpp
  app/menu_rules.cpp
)
# The pure menu rules are unit-tested in the one test binary.
list(APPEND HW_UNIT_TESTS
  app/menu_files.cpp
  app/menu_rules.cpp
  tests/unit/menu_files_test.cpp
  tests/unit/menu_rules_test.cpp
)
