# Query side of the full-text search: search plus results page on 10,000 generated pages, the
# memory of a long pasted criteria text, the highlighter in process and folia-tool highlight
# against sed.
add_executable(search_query_bench ${CMAKE_CURRENT_LIST_DIR}/search_query_bench.cpp)
target_link_libraries(search_query_bench PRIVATE folia_search)
target_compile_definitions(search_query_bench PRIVATE FOLIA_TOOL="$<TARGET_FILE:folia-tool>")
add_dependencies(search_query_bench folia-tool)
folia_warnings(search_query_bench)
