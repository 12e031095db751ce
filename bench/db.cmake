# Database pages: submission, paging and rendering over a generated table of 1,000,000 rows,
# timed against the sqlite3 shell doing the same count and first five rows.
add_executable(db_bench ${CMAKE_CURRENT_LIST_DIR}/db_bench.cpp)
target_link_libraries(db_bench PRIVATE folia_dbpages)
folia_warnings(db_bench)
