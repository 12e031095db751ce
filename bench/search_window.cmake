# The window's responsiveness while the search index of 10,000 pages is built and loaded, and
# while the quick search box suggests words: the longest gap between turns of the event loop.
if(TARGET folia_ui)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  add_executable(bench_search_window ${CMAKE_CURRENT_LIST_DIR}/search_window_bench.cpp)
  target_link_libraries(bench_search_window PRIVATE folia_ui Qt6::Test)
  folia_warnings(bench_search_window)
endif()
