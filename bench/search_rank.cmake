# Search ranking: known-item queries on a publication made from Debian's python3.11-doc, best
# first, against the peer (zimwriterfs and kiwix-search) on the same pages; time of a search
# with the extracts of its first results; exact words against a brute-force count.
add_executable(search_rank_bench ${CMAKE_CURRENT_LIST_DIR}/search_rank_bench.cpp)
target_link_libraries(search_rank_bench PRIVATE folia_search)
target_compile_definitions(search_rank_bench PRIVATE
  FOLIA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  FOLIA_RANK_QUERIES="${CMAKE_CURRENT_LIST_DIR}/search_rank_queries.tsv")
folia_warnings(search_rank_bench)
