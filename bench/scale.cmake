# Scale: one generated publication at 1,000, 10,000 and 100,000 pages; folia-tool index and
# search as whole processes, search in process and the spine, each figure with its growth.
add_executable(scale_bench ${CMAKE_CURRENT_LIST_DIR}/scale_bench.cpp)
target_link_libraries(scale_bench PRIVATE folia_search)
target_compile_definitions(scale_bench PRIVATE FOLIA_TOOL="$<TARGET_FILE:folia-tool>")
add_dependencies(scale_bench folia-tool)
folia_warnings(scale_bench)
# With the window built, the reader's start on each size is timed against the demo.
if(TARGET folia_ui)
  target_compile_definitions(scale_bench PRIVATE
    FOLIA_BENCH_READER="$<TARGET_FILE:bench_ui_reader>"
    FOLIA_SAMPLES="${CMAKE_SOURCE_DIR}/samples")
  add_dependencies(scale_bench bench_ui_reader)
endif()
