#pragma once
// Whole numbers as the spine file writes them.

#include <cstdint>
#include <optional>
#include <string>

namespace folia {

// Decimal text of a 4-byte signed integer, blanks around it allowed; nullopt otherwise.
std::optional<int32_t> ParseSpineNumber(const std::string& text);
// The index that follows last. The greatest index has none after it: a node placed after it
// shares it, and the renumbering (RenumberLeaves, repairSpine) keeps such nodes in insertion
// order, so a node added last stays last.
int32_t NextArrayIndex(int32_t last);
// "True"/"False" in any letter case, or a number (0 is false); nullopt otherwise.
// Empty text is false.
std::optional<bool> ParseSpineBool(const std::string& text);

}  // namespace folia
