# app: the Lanternhall menu (app/lhall.cpp is the main; further menu steps listed here).
set(HW_APP_SOURCES
)
