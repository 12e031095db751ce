# Annotations across a new edition: a few hundred annotations on a real documentation set (the
# HTML of python3.11-doc, or generated pages), scripted edits of the kinds publishers make, then
# re-anchoring, reported against the goals and timed against a bare libxml2 parse of the pages.
add_executable(edition_bench ${CMAKE_CURRENT_LIST_DIR}/edition_bench.cpp)
target_link_libraries(edition_bench PRIVATE folia_annotations)
folia_warnings(edition_bench)
