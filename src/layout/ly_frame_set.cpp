/*
 * Looks up frames by type or by browser pane, and carries the frame set to and from its XML
 * settings file. The lookups walk the frames in collection order and return the first match, so a
 * later frame of the same type is never found. Load stores the path that a Save with an empty path
 * reuses. It adds frames to whatever the collection already holds and clears only the problem
 * list.
 */
#include "layout/ly_frame_set.h"

#include "support/load_problems.h"
#include "support/settings_io.h"
#include "support/xml_document.h"

namespace folia {

lyFrameSet::lyFrameSet(lyBrowserFactory factory) : frames_(std::move(factory)) {}

lyFrameBrowser* lyFrameSet::DefaultBrowserObject() const {
    for (auto& frame : frames_) {
        if (frame.FrameType() == "defaultBrowser") return &frame.Browser();
    }
    return nullptr;
}

lyFrame* lyFrameSet::TOCframe() const {
    for (auto& frame : frames_) {
        if (frame.FrameType() == "TOC") return &frame;
    }
    return nullptr;
}

lyFrameBrowser* lyFrameSet::BrowserByAssocIndex(int32_t index) const {
    for (auto& frame : frames_) {
        auto& browser = frame.Browser();
        // A browser not in use is passed over even when its stored index matches, so a frame
        // without a pane never answers for one.
        if (browser.InUse() && browser.AssocBrowserControlIndex() == index) return &browser;
    }
    return nullptr;
}

void lyFrameSet::Save(const std::string& path, UserInterface* ui, bool silent) const {
    SettingsWriter writer("lyFrameSet_Standard", "Saving Frame Settings", ui, silent);
    xmlDocPtr doc = writer.Document();
    xmlNodePtr list = xAddElement(doc, writer.Root(), "lyFrames");
    for (auto& frame : frames_) {
        xmlNodePtr node = xAddElement(doc, list, "lyFrame");
        AddSettingText(doc, node, "lyfID", frame.ID());
        AddSettingText(doc, node, "lyftype", frame.FrameType());
        AddSettingText(doc, node, "lyfDefaultPage", frame.DefaultPage());
        // Only a true flag is written; for a frame without a browser pane the element is left out.
        if (frame.Browser().InUse()) AddSettingText(doc, node, "HasBrowser", "True");
    }
    // An empty path falls back to the path of the last Load, which is itself empty when Load has
    // never run.
    writer.SaveTo(path.empty() ? path_ : path);
}

void lyFrameSet::Load(const std::string& path, UserInterface* ui) {
    path_ = path;
    problems_.clear();
    XmlDocument doc = xLoadXML(path, ui);
    if (xmlNodePtr root = doc.Root()) {
        for (xmlNodePtr child : ChildElements(root)) {
            if (NodeName(child) != "lyFrames") {
                TraceUnsupportedNode(NodeName(child), path);
                continue;
            }
            long position = 0;
            for (xmlNodePtr entry : ChildElements(child)) {
                ++position;
                const std::string id = xGetNodeText(entry, "lyfID");
                const std::string where =
                    path + ": frame " + std::to_string(position) + " (lyfID '" + id + "')";
                // Add refuses an ID already held, including one held before this Load, since the
                // frames are not cleared first.
                lyFrame* frame = frames_.Add(id);
                if (!frame) {
                    problems_.push_back(where +
                                        ": another frame has this lyfID; the entry is skipped");
                    continue;
                }
                frame->Browser().SetInUse(ReadBoolChild(entry, "HasBrowser", where, problems_));
                frame->SetFrameType(xGetNodeText(entry, "lyftype"));
                frame->SetDefaultPage(xGetNodeText(entry, "lyfDefaultPage"));
            }
        }
    }
    ReportLoadProblems(ui, path, problems_);
}

}  // namespace folia
