#pragma once
// The server's own pages: the library's home page, the reading view of a publication (contents
// tree beside the page, previous and next), the contents page and search results, and the JSON
// of the search API.

#include <memory>
#include <string>
#include <vector>

#include "serve/publication.h"

namespace folia::serve {

std::string HomePage(const std::vector<std::shared_ptr<Publication>>& publications);
// The library as an OPDS catalog (Atom): one entry per publication, linking its reading view.
std::string OpdsCatalog(const std::vector<std::shared_ptr<Publication>>& publications);
// The reading view of the leaf at position in reading order; its page with the words of
// marked (a search's criteria) marked in it.
std::string ReaderPage(const Publication& publication, size_t position,
                       const std::string& marked = {});
// The reading view of a publication without a spine: its start page alone.
std::string StartPageView(const Publication& publication);
std::string ContentsPage(const Publication& publication);
std::string SearchPage(const Publication& publication, const std::string& criteria,
                       const SearchAnswer& answer);
std::string SearchJson(const Publication& publication, const std::string& criteria,
                       const SearchAnswer& answer);
// Searches of every publication of the library: one entry per publication with hits.
std::string LibrarySearchJson(
    const std::string& criteria,
    const std::vector<std::pair<std::shared_ptr<Publication>, SearchAnswer>>& answers);
std::string SuggestJson(const std::vector<std::string>& suggestions);

// The addresses of the server's pages of a publication.
std::string PublicationAddress(const Publication& publication);
std::string LeafAddress(const Publication& publication, long leaf, const std::string& marked = {});
std::string PageFileAddress(const Publication& publication, const std::string& page);

}  // namespace folia::serve
