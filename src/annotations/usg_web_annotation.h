#pragma once
// Annotations in the W3C Web Annotation data model (JSON-LD), so a reader can take them to other
// tools and bring annotations from them: one annotation per note, highlight and bookmark, its
// target the page (with its title) narrowed by a TextQuoteSelector (the quoted words with those
// before and after) and a TextPositionSelector (their place in the page's text). The fields of
// the stored form ride along under the "folia:" prefix, so an export read back gives the same
// records.

#include <string>
#include <vector>

#include "annotations/usg_records.h"

namespace folia {

// An AnnotationCollection of every note, highlight and bookmark; label names the collection.
std::string ExportWebAnnotations(const usgRecords& records, const std::string& label);

// Reads an AnnotationCollection (its "first" page, or "items"), an AnnotationPage, an array of
// annotations or one annotation into new records (their IDs as exported, or 0 for annotations
// of other tools). An annotation that names no page or no words is left out and noted in
// problems with its place; motivation "commenting" (or a body) gives a note, "bookmarking" a
// bookmark, anything else a highlight. Throws folia::Error naming `source` when the text is not
// JSON or holds no annotations.
usgRecords ReadWebAnnotations(const std::string& json, const std::string& source,
                              std::vector<std::string>& problems);

}  // namespace folia
