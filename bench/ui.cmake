# Reader window timings: first page shown after process start, the reader against a bare
# QWebEngineView program, and leaf-to-leaf steps. Run bench_ui (it starts the other two).
if(TARGET folia_ui)
  find_package(Qt6 REQUIRED COMPONENTS Widgets WebEngineWidgets)
  add_executable(bench_ui_bare ${CMAKE_CURRENT_LIST_DIR}/ui_bare_view.cpp)
  target_link_libraries(bench_ui_bare PRIVATE Qt6::Widgets Qt6::WebEngineWidgets)
  folia_warnings(bench_ui_bare)
  add_executable(bench_ui_reader ${CMAKE_CURRENT_LIST_DIR}/ui_reader.cpp)
  target_link_libraries(bench_ui_reader PRIVATE folia_ui)
  folia_warnings(bench_ui_reader)
  add_executable(bench_ui ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
  target_compile_definitions(bench_ui PRIVATE
    FOLIA_BENCH_BARE="$<TARGET_FILE:bench_ui_bare>"
    FOLIA_BENCH_READER="$<TARGET_FILE:bench_ui_reader>"
    FOLIA_SAMPLES="${CMAKE_SOURCE_DIR}/samples")
  add_dependencies(bench_ui bench_ui_bare bench_ui_reader)
  folia_warnings(bench_ui)
endif()
