// Saving the spine file: the document is streamed out with xmlTextWriter through a temporary file
// in the target's folder (loading is in ez_spine_load.cpp).

#include <fcntl.h>
#include <libxml/xmlwriter.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "spine/ez_spine.h"
#include "spine/spine_numbers.h"
#include "support/code_page.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/user_interface.h"
#include "support/xml_document.h"

namespace folia {

namespace {

// Characters XML 1.0 cannot hold are written as blanks (vertical tab among them).
std::string XmlSafe(const std::string& text) {
    // Works byte by byte on a copy. Only bytes below 0x20 other than tab, line feed and carriage
    // return change, so bytes of 0x80 and above (UTF-8 sequences) pass through untouched; "a\x0Bb"
    // becomes "a b".
    std::string out = text;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') c = ' ';
    }
    return out;
}

// Wraps one libxml2 text writer. Every call goes through Check, so any failed write throws Error
// and unwinds to the catch in WriteSpineFile. Each Start must be paired with an End in the same
// order.
class SpineWriter {
  public:
    explicit SpineWriter(xmlTextWriterPtr w) : w_(w) {}

    void Start(const char* name) { Check(xmlTextWriterStartElement(w_, X(name))); }
    void End() { Check(xmlTextWriterEndElement(w_)); }
    void Element(const char* name, const std::string& text) {
        Start(name);
        // Empty text writes no string node, so the element is written as an empty element. Any
        // other text is passed through XmlSafe first; xmlTextWriterWriteString then escapes markup
        // characters.
        if (!text.empty()) Check(xmlTextWriterWriteString(w_, X(XmlSafe(text).c_str())));
        End();
    }
    void Empty(const char* name) {
        Start(name);
        End();
    }

    // Writes the leaf fields in a fixed order, then one CRD block. It holds one CRDi (n, d) for
    // each index from 0 through CRDubound inclusive: an upper bound of 2 writes three items, and
    // -1 writes none but still writes an empty CRD.
    void Leaf(const ezLeaf& leaf) {
        Start("ezLeaf");
        Element("ezLeafArrayIndex", std::to_string(leaf.ArrayIndex()));
        Element("ezLeafBranchID", leaf.BranchID());
        Element("ezLeafID", leaf.ID());
        Element("ezLeafKey", leaf.key());
        Element("ezLeafName", leaf.Name());
        Element("ezLeafPageElementID", leaf.PageElementID());
        Element("ezLeafPageName", leaf.PageName());
        Element("ezLeafRelativeRoot", leaf.RelativeRoot());
        Element("ezLeafDefault", BoolToText(leaf.DefaultLeaf()));
        Element("ezLh", BoolToText(leaf.Hidden()));
        Start("CRD");
        long last = leaf.CRDubound();
        for (long i = 0; i <= last; ++i) {
            Start("CRDi");
            Element("n", leaf.CRDnameAtIndex(i));
            Element("d", leaf.CRDdataAtIndex(i));
            End();
        }
        // Closes CRD; the next End closes ezLeaf.
        End();
        End();
    }

    // Recurses once per nesting level of branches. Unlike the root, a branch writes its ezsLeaves
    // and ezsBranches containers only when they hold something.
    void Branch(const ezBranch& branch) {
        Start("ezBranch");
        Element("ezBranchArrayIndex", std::to_string(branch.ArrayIndex()));
        Element("ezBranchID", branch.KeyText());
        Element("ezBranchName", branch.Name());
        if (branch.Leaves().Count() > 0) {
            Start("ezsLeaves");
            for (const auto& leaf : branch.Leaves()) Leaf(*leaf);
            End();
        }
        if (branch.ChildBranches().Count() > 0) {
            Start("ezsBranches");
            for (const auto& child : branch.ChildBranches()) Branch(*child);
            End();
        }
        End();
    }

    // libxml2 writer calls return a negative value on error and a byte count otherwise.
    static void Check(int rc) {
        if (rc < 0) throw Error("the spine document could not be written");
    }

  private:
    static const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
    xmlTextWriterPtr w_;
};

// Streams the document into a temporary file beside path and renames it over path.
void WriteSpineFile(const ezSpine& spine, const std::string& path) {
    // mkstemp fills in the template in place (hence pattern.data()), then creates and opens the
    // file. From here on, pattern names the temporary file that is renamed or removed below.
    std::string pattern = WriterTemporaryTemplate(path);
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw Error(path + ": the spine file cannot be written (" + std::strerror(errno) + ")");
    struct stat old {};
    mode_t mode = 0644;
    // An existing target's permission bits, including the setuid and sticky bits, are copied so
    // the rename keeps them. A new file gets 0644 instead of mkstemp's owner-only mode.
    if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    fchmod(fd, mode);

    // The descriptor stays owned here: it is synced and closed below, after the writer is freed.
    xmlOutputBufferPtr out = xmlOutputBufferCreateFd(fd, nullptr);
    xmlTextWriterPtr w = out ? xmlNewTextWriter(out) : nullptr;
    bool ok = w != nullptr;
    // If the writer could not be made, the buffer is closed on its own; otherwise
    // xmlFreeTextWriter releases it with the writer.
    if (!w && out) xmlOutputBufferClose(out);
    if (ok) {
        try {
            xmlTextWriterSetIndent(w, 1);
            xmlTextWriterSetIndentString(w, reinterpret_cast<const xmlChar*>("  "));
            SpineWriter::Check(xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr));
            SpineWriter sw(w);
            // The root element is named by the spine type; the loader reads that qualified name
            // back as the type. Save supplies a default when the type is empty.
            sw.Start(spine.SpineType().c_str());
            sw.Empty("initNode");
            sw.Element("ezsName", spine.Name());
            sw.Element("ezsDescription", spine.Description());
            sw.Element("ezsSearchPageLimit", std::to_string(spine.SearchPageLimit()));
            sw.Element("ezsTOCbuttonLimit", std::to_string(spine.TOCbuttonLimit()));
            sw.Element("ezsEnc", BoolToText(spine.Encrypted()));
            // The root always writes both containers, even when they are empty.
            sw.Start("ezsLeaves");
            for (const auto& leaf : spine.Leaves()) sw.Leaf(*leaf);
            sw.End();
            sw.Start("ezsBranches");
            for (const auto& branch : spine.Branches()) sw.Branch(*branch);
            sw.End();
            sw.End();
            SpineWriter::Check(xmlTextWriterEndDocument(w));
            SpineWriter::Check(xmlTextWriterFlush(w));
        } catch (const Error&) {
            ok = false;
        }
        xmlFreeTextWriter(w);
    }
    // Data reaches the disk before the rename, so the target name never points at a partly written
    // file. close comes first in the next expression so that it runs even when ok is already
    // false.
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    // On any failure the temporary file is removed and the target keeps its previous content; the
    // rename replaces the target in one step.
    if (!ok || std::rename(pattern.c_str(), path.c_str()) != 0) {
        std::remove(pattern.c_str());
        throw Error(path + ": the spine file cannot be written");
    }
    SyncParentFolder(path);
}

}  // namespace

// Saves to path, or else to filePath_. With neither, it builds name_ + ".ezs" in the library
// folder and refuses when the name is empty, cannot be resolved or already exists: it shows a
// message and returns false. Saving to an explicit path or to filePath_ overwrites without asking.
// finish hides the progress display on every exit.
bool ezSpine::Save(const std::string& path) {
    UserInterface& ui = UI();
    ui.ShowProgress("Saving Spine File");
    ui.SetBusyPointer(true);
    auto finish = [&ui] {
        ui.HideProgress();
        ui.SetBusyPointer(false);
    };
    if (spineType_.empty()) spineType_ = "ezSpineNormal";
    std::string target = path;
    if (target.empty()) target = filePath_;
    if (target.empty()) {
        bool available = !name_.empty();
        if (available) {
            try {
                target = ResolvePublicationPath(libraryFolder_, name_ + ".ezs");
            } catch (const Error&) {
                available = false;
            }
        }
        // For example, a spine named "Guide" with no file yet goes to Guide.ezs, unless that file
        // already exists.
        if (!available || FileExists(target)) {
            finish();
            ui.ShowMessage("File exists or file name not available. Spine Save.", kApplicationTitle,
                           MessageButtons::Ok, MessageIcon::None);
            return false;
        }
    }
    try {
        WriteSpineFile(*this, target);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

}  // namespace folia
