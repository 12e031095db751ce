# Load benchmark of folia-serve beside kiwix-serve (a script driving wrk): build-bench/bench/serve_bench.
set(FOLIA_SERVE "$<TARGET_FILE:folia-serve>")
set(FOLIA_TOOL "$<TARGET_FILE:folia-tool>")
set(FOLIA_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/serve_bench.sh.in
               ${CMAKE_CURRENT_BINARY_DIR}/serve_bench.sh.configured @ONLY)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/serve_bench
     INPUT ${CMAKE_CURRENT_BINARY_DIR}/serve_bench.sh.configured
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
add_custom_target(serve_bench ALL DEPENDS folia-serve folia-tool)
