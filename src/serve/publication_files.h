#pragma once
// Files of a publication over HTTP, under the reader's one confinement rule: the path is resolved
// as the kernel resolves it (symbolic links included) and must lie inside the publication's
// library folder, and the very file checked is the one opened. Content types, ETag and
// Last-Modified with 304, byte ranges, gzip for text.

#include <optional>
#include <string>

#include "serve/http_reply.h"

namespace folia::serve {

// relative: the decoded path below the library folder ("/" separators). Answers 404 for anything
// outside it, missing, not a regular file, or a settings file of the publication.
Reply PublicationFile(const Request& req, const std::string& libraryFolder,
                      const std::string& relative);

// The bytes of a file of the publication under the same rule; nothing when it is not served.
std::optional<std::string> ReadPublicationFile(const std::string& libraryFolder,
                                               const std::string& relative, size_t byteLimit);
// A publication's page made here (terms marked): sandboxed like the files.
StringReply PublicationPageReply(const Request& req, std::string page);

// The content type of a file name; text types carry no charset (pages declare their own).
std::string ContentTypeOf(const std::string& name);
// Whether a content type is text worth compressing.
bool IsCompressible(const std::string& contentType);
// gzip of bytes (zlib).
std::string Gzip(std::string_view bytes);

}  // namespace folia::serve
