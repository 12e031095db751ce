#pragma once
// Where the reader finds page-list components and their host program. A start page "NAME.cpl"
// only names a component: it is looked up as NAME.so in the reader's own component folders,
// never in the publication.

#include <string>
#include <vector>

namespace folia::plugins {

// The component name a start page gives: the start page without its final "cpl" (and the dot
// before it). Throws folia::Error naming the start page when the name is empty or holds anything
// but ASCII letters, digits, '-' and '_' (so no folder and no "..").
std::string ComponentNameOf(const std::string& startPage);

// The folders searched, first match wins: $FOLIA_PAGELIST_PATH (folders separated by ':'), the
// per-user folder "pagelist" in the user folders' data folder, and the installed program's
// component folder (the build tree's for a program run from the build tree).
std::vector<std::string> ComponentFolders();

// The path of component NAME.so in those folders. Throws folia::Error naming the component and
// the folders searched when none holds it.
std::string FindComponent(const std::string& name, const std::vector<std::string>& folders);

// The host program folia-pagelist-host of this installation (or build tree).
std::string HostProgram();

}  // namespace folia::plugins
