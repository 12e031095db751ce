# User signature: saving and loading a signature of many annotations, timed against libxml2
# parsing the same file on its own.
add_executable(usersig_bench ${CMAKE_CURRENT_LIST_DIR}/usersig_bench.cpp)
target_link_libraries(usersig_bench PRIVATE folia_annotations)
folia_warnings(usersig_bench)
