/*
 * Reads and writes the menu and toolbar settings XML: the root's position, background and mask
 * colour values and button-text flag, then each menu with its entries. Load walks the root's
 * children by name and records every value it cannot read in problems_, naming the file and the
 * menu or entry. It skips menus and entries whose IDs clash, then passes all problems to
 * ReportLoadProblems. Save writes the same element names back. Elements Load does not recognise
 * are only traced, so Save does not write them.
 */
#include "commands/ts_menu_settings.h"

#include "support/load_problems.h"
#include "support/settings_io.h"
#include "startup/project_settings.h"
#include "support/files.h"
#include "support/xml_document.h"

namespace folia {

namespace {

void AddText(xmlDocPtr doc, xmlNodePtr parent, const char* name, const std::string& text) {
    AddSettingText(doc, parent, name, text);
}

void AddNumber(xmlDocPtr doc, xmlNodePtr parent, const char* name, int32_t value) {
    xAddElement(doc, parent, name, std::to_string(value));
}

void AddBool(xmlDocPtr doc, xmlNodePtr parent, const char* name, bool value) {
    xAddElement(doc, parent, name, BoolToText(value));
}

// A scalar of the root: empty text reads as 0; other text that is not a number keeps the value.
void ReadScalar(xmlNodePtr node, int32_t& field, const std::string& where,
                std::vector<std::string>& problems) {
    // Text "12" sets 12 and empty text sets 0. Text such as "red" keeps the previous value and
    // adds a problem naming the file, the element and the kept value.
    const std::string text = NodeText(node);
    if (text.empty()) {
        field = 0;
    } else if (auto value = ReadInt32Value(text)) {
        field = *value;
    } else {
        problems.push_back(where + ": " + NodeName(node) + " '" + text +
                           "' is not a whole number; kept " + std::to_string(field));
    }
}

void LoadEntries(xmlNodePtr container, tsMenu& menu, const std::string& menuWhere,
                 std::vector<std::string>& problems) {
    // Every child element is counted, skipped ones included, so messages name each entry by its
    // place in the file.
    long position = 0;
    for (xmlNodePtr node : ChildElements(container)) {
        ++position;
        const std::string where = menuWhere + ", entry " + std::to_string(position) + " ('" +
                                  xGetNodeText(node, "tsName") + "')";
        // A tsID of 0 becomes the next free ID inside Add, so only a repeated non-zero ID is
        // skipped.
        const int32_t id = ReadIntChild(node, "tsID", where, problems);
        const int32_t order = ReadIntChild(node, "tsOrder", where, problems);
        tsMenuItem* entry = menu.MenuItems().Add(
            xGetNodeText(node, "tsAction"), xGetNodeText(node, "tsA1"), xGetNodeText(node, "tsA2"),
            xGetNodeText(node, "tsA3"), xGetNodeText(node, "tsName"),
            xGetNodeText(node, "tsToolTip"), ReadBoolChild(node, "tsShowMenu", where, problems),
            ReadBoolChild(node, "tsShowToolbar", where, problems),
            xGetNodeText(node, "tsToolbarText"), xGetNodeText(node, "tsImageData"),
            xGetNodeText(node, "tsKshort"), id, order);
        // A skipped entry's fields were read, but they are discarded.
        if (!entry) {
            problems.push_back(where + ": another entry of this menu has tsID " +
                               std::to_string(id) + "; the entry is skipped");
        }
    }
}

}  // namespace

void tsMenuSettings::Load(const std::string& path, UserInterface* ui) {
    // The path is kept so that Save with an empty path writes back to the file that was loaded.
    path_ = path;
    // Only problems_ is reset. Menus and scalar values keep any earlier contents, and an element
    // missing from the file leaves its field as it was.
    problems_.clear();
    XmlDocument doc = xLoadXML(path, ui);
    if (xmlNodePtr root = doc.Root()) {
        for (xmlNodePtr child : ChildElements(root)) {
            const std::string name = NodeName(child);
            // Elements are matched by exact name in any order. A repeated scalar overwrites the
            // earlier value, while each tsMenus element adds its menus to those already read.
            if (name == "tsPos") {
                Position = NodeText(child);
            } else if (name == "tsBKGtype") {
                BKGtype = NodeText(child);
            } else if (name == "tsRed") {
                ReadScalar(child, bkgColorRed, path, problems_);
            } else if (name == "tsGreen") {
                ReadScalar(child, bkgColorGreen, path, problems_);
            } else if (name == "tsBlue") {
                ReadScalar(child, bkgColorBlue, path, problems_);
            } else if (name == "tsMaskRed") {
                ReadScalar(child, MaskRed, path, problems_);
            } else if (name == "tsMaskGreen") {
                ReadScalar(child, MaskGreen, path, problems_);
            } else if (name == "tsMaskBlue") {
                ReadScalar(child, MaskBlue, path, problems_);
            } else if (name == "tsShowButtonText") {
                const std::string text = NodeText(child);
                // When ReadBoolValue gives no answer, the flag keeps its value and a problem is
                // added.
                if (auto value = ReadBoolValue(text)) {
                    ShowButtonText = *value;
                } else {
                    problems_.push_back(path + ": tsShowButtonText '" + text +
                                        "' is not True or False; kept " +
                                        BoolToText(ShowButtonText));
                }
            } else if (name == "tsMenus") {
                long position = 0;
                for (xmlNodePtr node : ChildElements(child)) {
                    ++position;
                    // Menus are counted as written, skipped ones included, so messages match the
                    // file.
                    const std::string where = path + ": menu " + std::to_string(position) + " ('" +
                                              xGetNodeText(node, "tsMname") + "')";
                    const int32_t id = ReadIntChild(node, "tsMid", where, problems_);
                    const int32_t order = ReadIntChild(node, "tsMorderIndex", where, problems_);
                    // An ID or order of 0 is filled with the next free number; only a tsMid that
                    // is already held gives nullptr.
                    tsMenu* menu = menus_.Add(xGetNodeText(node, "tsMname"), id, order);
                    if (!menu) {
                        problems_.push_back(where + ": another menu has tsMid " +
                                            std::to_string(id) + "; the menu is skipped");
                        // A skipped menu's entries are not read, so they are neither loaded nor
                        // reported.
                        continue;
                    }
                    menu->Show = ReadBoolChild(node, "tsMshow", where, problems_);
                    LoadEntries(xGetNode(node, "tsMenuItems"), *menu, where, problems_);
                }
            } else {
                // Unknown elements are traced rather than reported as problems, and their content
                // is dropped.
                TraceUnsupportedNode(name, path);
            }
        }
    }
    // Reported once, after the whole file, whether or not the document had a root.
    ReportLoadProblems(ui, path, problems_);
}

void tsMenuSettings::Save(const std::string& path, UserInterface* ui, bool silent) const {
    // The target falls back from the given path, to the loaded path, to defts.tbx in the project's
    // config folder. If all three are empty, target stays empty and is still passed to SaveTo.
    std::string target = path.empty() ? path_ : path;
    if (target.empty() && !CurrentProject().ConfigFolder.empty())
        target = JoinPath(CurrentProject().ConfigFolder, "defts.tbx");
    // The element names written below must match the names Load checks, or the values will not be
    // read back.
    SettingsWriter writer("menuSettings_Global", "Saving Menu Settings", ui, silent);
    xmlDocPtr doc = writer.Document();
    xmlNodePtr root = writer.Root();
    AddText(doc, root, "tsPos", Position);
    AddText(doc, root, "tsBKGtype", BKGtype);
    AddNumber(doc, root, "tsRed", bkgColorRed);
    AddNumber(doc, root, "tsGreen", bkgColorGreen);
    AddNumber(doc, root, "tsBlue", bkgColorBlue);
    // Written between the colour and the mask values; Load matches by name, so this order does not
    // affect reading.
    AddBool(doc, root, "tsShowButtonText", ShowButtonText);
    AddNumber(doc, root, "tsMaskRed", MaskRed);
    AddNumber(doc, root, "tsMaskGreen", MaskGreen);
    AddNumber(doc, root, "tsMaskBlue", MaskBlue);
    xmlNodePtr menus = xAddElement(doc, root, "tsMenus");
    // Menus and entries are written in the order their collections iterate, not by OrderIndex. The
    // orders are saved as values and restored on load.
    for (auto& menu : menus_) {
        xmlNodePtr m = xAddElement(doc, menus, "tsMenu");
        AddText(doc, m, "tsMname", menu.Name);
        AddNumber(doc, m, "tsMid", menu.ID);
        AddNumber(doc, m, "tsMorderIndex", menu.OrderIndex);
        AddBool(doc, m, "tsMshow", menu.Show);
        xmlNodePtr items = xAddElement(doc, m, "tsMenuItems");
        for (auto& entry : menu.MenuItems()) {
            xmlNodePtr e = xAddElement(doc, items, "tsMenuItem");
            AddText(doc, e, "tsAction", entry.ActionType);
            AddText(doc, e, "tsA1", entry.ActionData1);
            AddText(doc, e, "tsA2", entry.ActionData2);
            AddText(doc, e, "tsA3", entry.ActionData3);
            AddText(doc, e, "tsName", entry.Name);
            AddText(doc, e, "tsToolTip", entry.ToolTipText);
            AddBool(doc, e, "tsShowMenu", entry.ShowOnMenu);
            AddBool(doc, e, "tsShowToolbar", entry.ShowOnToolbar);
            AddText(doc, e, "tsToolbarText", entry.ToolBarText);
            AddText(doc, e, "tsImageData", entry.ImageData);
            AddText(doc, e, "tsKshort", entry.KeyboardShortcut);
            // ID and order are written out so that reloading keeps them, rather than assigning
            // next free numbers, unless they are 0.
            AddNumber(doc, e, "tsID", entry.ID);
            AddNumber(doc, e, "tsOrder", entry.OrderIndex);
        }
    }
    writer.SaveTo(target);
}

// True when any menu is shown on the menu bar or any entry is a toolbar button. A menu that is not
// shown still counts through its toolbar entries.
bool tsMenuSettings::GetShow() const {
    for (auto& menu : menus_) {
        if (menu.Show) return true;
        for (auto& entry : menu.MenuItems())
            if (entry.ShowOnToolbar) return true;
    }
    return false;
}

}  // namespace folia
