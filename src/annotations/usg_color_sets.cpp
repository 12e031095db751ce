/*
 * Builds a colour set from its HTML colours and font flags, then adds it through AddNew, so id 0
 * gets the next free ID and a held ID yields nullptr.
 */
#include "annotations/usg_color_sets.h"

namespace folia {

usgColorSet* usgColorSets::Add(const std::string& foreHTML, const std::string& backHTML, int32_t id,
                               bool bold, bool italic, bool underline) {
    auto s = std::make_shared<usgColorSet>();
    s->ForeHTML = foreHTML;
    s->BackHTML = backHTML;
    s->ID = id;
    s->Bold = bold;
    s->Italic = italic;
    s->Underline = underline;
    return AddNew(s);
}

}  // namespace folia
