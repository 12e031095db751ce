# Spine: loading, saving, reading order and key lookups on generated spines of 100,000 leaves,
# timed against libxml2 parsing the same file; folia-tool spine info against xmllint --stream;
# memory against the file size; the page cipher against a bare libsodium secretstream program on
# the same files.
add_executable(spine_bench ${CMAKE_CURRENT_LIST_DIR}/spine_bench.cpp)
target_link_libraries(spine_bench PRIVATE folia_dbpages)
target_compile_definitions(spine_bench PRIVATE FOLIA_TOOL="$<TARGET_FILE:folia-tool>")
add_dependencies(spine_bench folia-tool)
folia_warnings(spine_bench)
