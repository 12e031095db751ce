# Database pages on PostgreSQL: submission and result windows over a table of 1,000,000 rows on
# a throwaway server, timed against psql running the same count and first five rows.
add_executable(pg_bench ${CMAKE_CURRENT_LIST_DIR}/pg_bench.cpp)
target_link_libraries(pg_bench PRIVATE folia_pgsql)
target_compile_definitions(pg_bench PRIVATE
  FOLIA_PG_SCRIPT="${CMAKE_SOURCE_DIR}/tests/pgsql/cluster.sh")
folia_warnings(pg_bench)
