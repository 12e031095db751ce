#pragma once
// The highlight position rule lives with the annotation store, which finds highlights again in
// a new edition of a page; the browser object knows its types by these names.

#include "annotations/usg_text_position.h"

namespace folia {

using lyTextRun = usgTextRun;
using lyTextSelectionPosition = usgTextSelectionPosition;

}  // namespace folia
