#pragma once
// Figures and structural problems of a loaded spine, for tools that report on publications.

#include <cstdint>
#include <string>
#include <vector>

#include "spine/ez_leaf.h"

namespace folia {

class ezSpine;

struct SpineStatistics {
    long leaves = 0;
    long hiddenLeaves = 0;
    long branches = 0;
    // Levels below the spine: 1 when every leaf hangs at the root, 2 with one level of branches.
    long depth = 0;
    ezLeafPtr defaultLeaf;  // nullptr when there is none
};

SpineStatistics GetSpineStatistics(const ezSpine& spine);

// One line per problem, without the file name: IDs used twice (leaves and branches share one
// number space), collections whose nodes are not all in reading order (a gap or a repeated
// ArrayIndex), several leaves marked default in the file.
std::vector<std::string> AuditSpine(const ezSpine& spine);

// Renumbers every leaf collection 1, 2, 3 ... in ArrayIndex order (ties keep insertion order)
// and returns the number of leaves that got a new index.
long RenumberLeaves(ezSpine& spine);

}  // namespace folia
