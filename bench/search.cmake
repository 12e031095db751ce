# Full-text search: indexing throughput against a bare Xapian indexer fed the same extracted
# text, search plus results page on 10,000 generated pages, highlighter speed, word list load.
add_executable(search_bench ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp)
target_link_libraries(search_bench PRIVATE folia_search)
folia_warnings(search_bench)
