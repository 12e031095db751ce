# Moving through the publication: the reading order cache built once and stepped leaf by leaf
# and page by page over a generated spine of 100,000 leaves.
add_executable(moves_bench ${CMAKE_CURRENT_LIST_DIR}/moves_bench.cpp)
target_link_libraries(moves_bench PRIVATE folia_browse)
folia_warnings(moves_bench)
