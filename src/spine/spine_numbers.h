#pragma once
// Whole numbers as the spine file writes them.

#include <cstdint>
#include <optional>
#include <string>

namespace folia {

// Decimal text of a 4-byte signed integer, blanks around it allowed; nullopt otherwise.
std::optional<int32_t> ParseSpineNumber(const std::string& text);
// "True"/"False" in any letter case, or a number (0 is false); nullopt otherwise.
// Empty text is false.
std::optional<bool> ParseSpineBool(const std::string& text);

}  // namespace folia
