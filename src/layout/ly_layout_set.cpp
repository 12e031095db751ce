/*
 * Reads and writes the layout set's XML settings file and picks the layout to start with. Load
 * walks the root's children: FullScreen sets the flag, and lyLayouts yields one layout per child.
 * LoadElements then fills each new layout's elements and collects a problem line for every entry
 * it skips. Load clears only the problem list, so layouts from an earlier load stay and refuse new
 * ones with the same ID.
 */
#include "layout/ly_layout_set.h"

#include <optional>

#include "support/load_problems.h"
#include "support/settings_io.h"
#include "support/xml_document.h"

namespace folia {

namespace {

void LoadElements(xmlNodePtr container, lyLayout& layout, const std::string& layoutWhere,
                  std::vector<std::string>& problems) {
    long position = 0;
    for (xmlNodePtr node : ChildElements(container)) {
        // Other child names are passed over without a problem line and do not advance the position
        // count.
        if (NodeName(node) != "lyLayoutElement") continue;
        ++position;
        const std::string where = layoutWhere + ", lyLayoutElement " + std::to_string(position);
        struct Number {
            const char* name;
            std::optional<int32_t> value;
        };
        // The names follow Add's parameter order (ID, top, left, width, height), which the indices
        // 0 to 4 below rely on.
        Number numbers[] = {{"lyLEid", {}},
                            {"lyLEeleTop", {}},
                            {"lyLEeleLeft", {}},
                            {"lyLEeleWidth", {}},
                            {"lyLEeleHeight", {}}};
        // All five numbers are checked before the element is skipped, so one problem line names
        // every bad value.
        std::string bad;
        for (auto& n : numbers) {
            const std::string text = xGetNodeText(node, n.name);
            n.value = ReadInt32Value(text);
            if (!n.value) {
                if (!bad.empty()) bad += ", ";
                // xNodeExists separates an absent value from a present but unreadable one; for
                // example, a lyLEeleTop of 'abc' and no lyLEeleWidth give "lyLEeleTop 'abc',
                // lyLEeleWidth (missing)".
                bad += std::string(n.name) +
                       (xNodeExists(node, n.name) ? " '" + text + "'" : " (missing)");
            }
        }
        if (!bad.empty()) {
            problems.push_back(where + ": not a whole number: " + bad + "; the element is skipped");
            continue;
        }
        // The percent flag is read only for elements whose numbers passed, so a skipped element
        // adds no second problem line.
        const bool percent = ReadBoolChild(node, "lyLEsizeAsPercentage", where, problems);
        if (!layout.LayoutElements().Add(*numbers[0].value, *numbers[1].value, *numbers[2].value,
                                         *numbers[3].value, *numbers[4].value,
                                         xGetNodeText(node, "lyLEassocFrameID"), percent)) {
            problems.push_back(where + " (lyLEid " + std::to_string(*numbers[0].value) +
                               "): another element of this layout has this lyLEid; the element "
                               "is skipped");
        }
    }
}

}  // namespace

// The long literal selects the position overload of item, whose position 1 is the first layout.
lyLayout* lyLayoutSet::StartLayout(const std::string& id) const {
    if (lyLayout* layout = layouts_.item(id)) return layout;
    return layouts_.item(1L);
}

void lyLayoutSet::Save(const std::string& path, UserInterface* ui, bool silent) const {
    SettingsWriter writer("lyLayoutSet_Standard", "Saving Layout Settings", ui, silent);
    xmlDocPtr doc = writer.Document();
    // Load finds every value by its element name, so the order written here need not match the
    // order read.
    AddSettingText(doc, writer.Root(), "FullScreen", BoolToText(fullScreen_));
    xmlNodePtr list = xAddElement(doc, writer.Root(), "lyLayouts");
    for (auto& layout : layouts_) {
        xmlNodePtr node = xAddElement(doc, list, "lyLayout");
        AddSettingText(doc, node, "lyLid", layout.ID());
        AddSettingText(doc, node, "lyLdescription", layout.Description());
        xmlNodePtr elements = xAddElement(doc, node, "lyLayoutElements");
        for (auto& e : layout.LayoutElements()) {
            xmlNodePtr en = xAddElement(doc, elements, "lyLayoutElement");
            AddSettingText(doc, en, "lyLEassocFrameID", e.AssociatedFrameID);
            AddSettingText(doc, en, "lyLEeleHeight", std::to_string(e.ElementHeight));
            AddSettingText(doc, en, "lyLEeleWidth", std::to_string(e.ElementWidth));
            AddSettingText(doc, en, "lyLEeleLeft", std::to_string(e.ElementLeft));
            AddSettingText(doc, en, "lyLEeleTop", std::to_string(e.ElementTop));
            AddSettingText(doc, en, "lyLEid", std::to_string(e.ID));
            AddSettingText(doc, en, "lyLEsizeAsPercentage", BoolToText(e.SizeAsPercentage));
        }
    }
    writer.SaveTo(path.empty() ? path_ : path);
}

void lyLayoutSet::Load(const std::string& path, UserInterface* ui) {
    path_ = path;
    problems_.clear();
    XmlDocument doc = xLoadXML(path, ui);
    if (xmlNodePtr root = doc.Root()) {
        for (xmlNodePtr child : ChildElements(root)) {
            const std::string name = NodeName(child);
            if (name == "FullScreen") {
                fullScreen_ = ReadBoolChild(root, "FullScreen", path, problems_);
            } else if (name == "lyLayouts") {
                long position = 0;
                for (xmlNodePtr node : ChildElements(child)) {
                    // Every child of lyLayouts counts as a layout entry whatever its name;
                    // positions start at 1 and serve only to label messages.
                    ++position;
                    const std::string id = xGetNodeText(node, "lyLid");
                    const std::string where =
                        path + ": layout " + std::to_string(position) + " (lyLid '" + id + "')";
                    // The layout is added with its description before its elements are read, so a
                    // duplicate lyLid skips its elements as well.
                    lyLayout* layout = layouts_.Add(id, xGetNodeText(node, "lyLdescription"));
                    if (!layout) {
                        problems_.push_back(
                            where + ": another layout has this lyLid; the layout is skipped");
                        continue;
                    }
                    LoadElements(xGetNode(node, "lyLayoutElements"), *layout, where, problems_);
                }
            } else {
                // Unknown root children are only traced and are not added to the problem list.
                TraceUnsupportedNode(name, path);
            }
        }
    }
    ReportLoadProblems(ui, path, problems_);
}

}  // namespace folia
