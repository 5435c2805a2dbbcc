# kit/console input side: line input, status lines, hot keys, chat, shell.
list(APPEND HW_KIT_SOURCES
)
list(APPEND HW_UNIT_TESTS
)
list(APPEND HW_TEST_SUPPORT
)
