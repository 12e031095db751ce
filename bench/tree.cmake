# The table-of-contents tree: building the widget tree for 100,000 leaves (flat, and 1,000
# branches of 100 leaves), selecting leaves after page loads, and the level buttons.
if(TARGET folia_ui)
  add_executable(tree_bench ${CMAKE_CURRENT_LIST_DIR}/tree_bench.cpp)
  target_link_libraries(tree_bench PRIVATE folia_ui)
  folia_warnings(tree_bench)
endif()
