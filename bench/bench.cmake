# bench: the floor program, the driver that measures lhall beside it on ptys, and the
# in-process DisplayText benchmark. Built only by `make bench` (target bench_all).
add_executable(bench_floor EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/floor.c)
target_compile_options(bench_floor PRIVATE -O2)

add_executable(bench_driver EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_driver.cpp)
target_compile_options(bench_driver PRIVATE -O2)

add_custom_target(bench_all DEPENDS lhall bench_floor bench_driver)

find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(display_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/display_bench.cpp
    ${CMAKE_SOURCE_DIR}/app/menu_files.cpp ${CMAKE_SOURCE_DIR}/app/menu_rules.cpp)
  target_include_directories(display_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(display_bench PRIVATE hingework benchmark::benchmark)
  add_dependencies(bench_all display_bench)
endif()
