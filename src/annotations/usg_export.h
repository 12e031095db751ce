#pragma once
// A user signature written out for reading elsewhere: every note (page, date, text), highlight
// (page, position in its element, colour) and bookmark (title, page, group) of the publication.

#include <optional>
#include <string>

#include "annotations/usg_usr_sig.h"

namespace folia {

enum class UsgExportFormat { Html, Markdown, Json, WebAnnotation };

// "html", "md" (or "markdown"), "json" and "w3c" (or "jsonld", the W3C Web Annotation form of
// usg_web_annotation.h); nullopt for any other name.
std::optional<UsgExportFormat> ParseExportFormat(const std::string& name);

// The annotations as one UTF-8 document: a complete HTML page with every text escaped, CommonMark
// with punctuation escaped, or a JSON object. Text that is not UTF-8 is read in the project's code
// page. Every record names its page by title (when known) and file, and gives its quoted words.
// Note text keeps its line breaks (<br> in HTML, one line per line in Markdown, "\n" in
// JSON). Dates are ISO 8601 ("2026-12-12T22:45:00"), empty when there is none.
std::string ExportAnnotations(const usgUsrSig& sig, UsgExportFormat format);

}  // namespace folia
