// The spine file: loading streams the document with xmlTextReader (no whole-document tree),
// saving streams it out with xmlTextWriter through a temporary file in the target's folder.

#include <fcntl.h>
#include <libxml/xmlreader.h>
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

// The fields of one ezLeaf element, in the order ezLeaves.Add takes them.
enum LeafField {
    kPageName,
    kRelativeRoot,
    kPageElementID,
    kName,
    kID,
    kBranchID,
    kArrayIndex,
    kKey,
    kDefault,
    kHidden,
    kLeafFieldCount
};
constexpr std::array<const char*, kLeafFieldCount> kLeafElements = {
    "ezLeafPageName", "ezLeafRelativeRoot", "ezLeafPageElementID", "ezLeafName",    "ezLeafID",
    "ezLeafBranchID", "ezLeafArrayIndex",   "ezLeafKey",           "ezLeafDefault", "ezLh"};

struct PendingLeaf {
    std::array<std::string, kLeafFieldCount> fields;
    std::array<bool, kLeafFieldCount> seen{};
    bool hasCRD = false;
    std::vector<std::pair<std::string, std::string>> crd;
    int line = 0;
};

struct PendingBranch {
    std::string id, arrayIndex, name;
    bool seenId = false, seenIndex = false, seenName = false;
    bool hasLeaves = false, hasBranches = false;
    std::vector<PendingLeaf> leaves;
    std::vector<PendingBranch> children;
    int line = 0;
};

struct ParseFailure {};
struct RetryInCodePage {};

bool IsName(const xmlChar* name, const char* expected) {
    return std::strcmp(reinterpret_cast<const char*>(name), expected) == 0;
}

class SpineReader {
  public:
    SpineReader(xmlTextReaderPtr reader, const std::string& path, ezSpine& spine)
        : r_(reader), path_(path), spine_(spine) {}

    void ReadDocument() {
        // Up to the document element.
        while (true) {
            if (Read() == 0) return;
            if (xmlTextReaderNodeType(r_) == XML_READER_TYPE_ELEMENT) break;
        }
        spine_.SetSpineType(CurrentName());
        Children([&](const xmlChar* name) {
            if (IsName(name, "ezsName")) {
                spine_.SetName(Text());
            } else if (IsName(name, "ezsDescription")) {
                spine_.SetDescription(Text());
            } else if (IsName(name, "ezsSearchPageLimit")) {
                spine_.SetSearchPageLimit(Number("ezsSearchPageLimit", Text(), Line()));
            } else if (IsName(name, "ezsTOCbuttonLimit")) {
                spine_.SetTOCbuttonLimit(Number("ezsTOCbuttonLimit", Text(), Line()));
            } else if (IsName(name, "ezsEnc")) {
                spine_.SetEncrypted(Bool("ezsEnc", Text(), Line()));
            } else if (IsName(name, "ezsBranches")) {
                auto start = std::chrono::steady_clock::now();
                Children([&](const xmlChar* child) {
                    if (!IsName(child, "ezBranch")) return Skip();
                    PendingBranch branch = ReadBranch();
                    AddBranch(branch, spine_.Branches());
                });
                auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
                DebugLog("LoadBranches: " + std::to_string(ms));
            } else if (IsName(name, "ezsLeaves")) {
                Children([&](const xmlChar* child) {
                    if (!IsName(child, "ezLeaf")) return Skip();
                    PendingLeaf leaf = ReadLeaf();
                    AddLeaf(leaf, spine_.Leaves(), nullptr);
                });
            } else {
                Skip();
            }
        });
        // Whatever follows the document element (comments, processing instructions).
        while (Read() == 1) {
        }
    }

  private:
    int Read() {
        int rc = xmlTextReaderRead(r_);
        if (rc < 0) throw ParseFailure{};
        return rc;
    }
    int Line() const { return xmlTextReaderGetParserLineNumber(r_); }
    std::string CurrentName() const {
        const xmlChar* n = xmlTextReaderConstName(r_);
        return n ? reinterpret_cast<const char*>(n) : std::string();
    }

    // The reader is on a start tag: calls f on each child element's start tag. f consumes the
    // child (Text, Skip or Children); the reader ends on the element's end tag.
    template <typename F>
    void Children(F&& f) {
        if (xmlTextReaderIsEmptyElement(r_)) return;
        int depth = xmlTextReaderDepth(r_);
        while (Read() == 1) {
            int type = xmlTextReaderNodeType(r_);
            if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(r_) == depth) return;
            if (type == XML_READER_TYPE_ELEMENT) f(xmlTextReaderConstName(r_));
        }
    }

    void Skip() {
        if (xmlTextReaderIsEmptyElement(r_)) return;
        int depth = xmlTextReaderDepth(r_);
        while (Read() == 1) {
            if (xmlTextReaderNodeType(r_) == XML_READER_TYPE_END_ELEMENT &&
                xmlTextReaderDepth(r_) == depth)
                return;
        }
    }

    // The concatenated text inside the element the reader is on.
    std::string Text() {
        std::string text;
        if (xmlTextReaderIsEmptyElement(r_)) return text;
        int depth = xmlTextReaderDepth(r_);
        while (Read() == 1) {
            int type = xmlTextReaderNodeType(r_);
            if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(r_) == depth) break;
            if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                type == XML_READER_TYPE_WHITESPACE ||
                type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
                if (const xmlChar* v = xmlTextReaderConstValue(r_))
                    text += reinterpret_cast<const char*>(v);
            }
        }
        return text;
    }

    [[noreturn]] void Fail(const std::string& element, const std::string& value, int line,
                           const char* what) {
        throw Error(path_ + ": line " + std::to_string(line) + ": the element " + element +
                    " holds \"" + value + "\", which is not " + what);
    }
    int32_t Number(const char* element, const std::string& text, int line) {
        if (text.empty()) return 0;
        auto n = ParseSpineNumber(text);
        if (!n) Fail(element, text, line, "a whole number");
        return *n;
    }
    bool Bool(const char* element, const std::string& text, int line) {
        auto b = ParseSpineBool(text);
        if (!b) Fail(element, text, line, "True or False");
        return *b;
    }

    PendingLeaf ReadLeaf() {
        PendingLeaf leaf;
        leaf.line = Line();
        bool crdSeen = false;
        Children([&](const xmlChar* name) {
            for (int f = 0; f < kLeafFieldCount; ++f) {
                if (IsName(name, kLeafElements[f])) {
                    if (leaf.seen[f]) return Skip();
                    leaf.seen[f] = true;
                    leaf.fields[f] = Text();
                    return;
                }
            }
            if (IsName(name, "CRD") && !crdSeen) {
                crdSeen = true;
                leaf.hasCRD = true;
                Children([&](const xmlChar* item) {
                    if (!IsName(item, "CRDi")) return Skip();
                    std::pair<std::string, std::string> entry;
                    bool seenN = false, seenD = false;
                    Children([&](const xmlChar* part) {
                        if (IsName(part, "n") && !seenN) {
                            seenN = true;
                            entry.first = Text();
                        } else if (IsName(part, "d") && !seenD) {
                            seenD = true;
                            entry.second = Text();
                        } else {
                            Skip();
                        }
                    });
                    leaf.crd.push_back(std::move(entry));
                });
                return;
            }
            Skip();
        });
        return leaf;
    }

    PendingBranch ReadBranch() {
        PendingBranch branch;
        branch.line = Line();
        Children([&](const xmlChar* name) {
            if (IsName(name, "ezBranchID") && !branch.seenId) {
                branch.seenId = true;
                branch.id = Text();
            } else if (IsName(name, "ezBranchArrayIndex") && !branch.seenIndex) {
                branch.seenIndex = true;
                branch.arrayIndex = Text();
            } else if (IsName(name, "ezBranchName") && !branch.seenName) {
                branch.seenName = true;
                branch.name = Text();
            } else if (IsName(name, "ezsBranches") && !branch.hasBranches) {
                branch.hasBranches = true;
                Children([&](const xmlChar* child) {
                    if (!IsName(child, "ezBranch")) return Skip();
                    branch.children.push_back(ReadBranch());
                });
            } else if (IsName(name, "ezsLeaves") && !branch.hasLeaves) {
                branch.hasLeaves = true;
                Children([&](const xmlChar* child) {
                    if (!IsName(child, "ezLeaf")) return Skip();
                    branch.leaves.push_back(ReadLeaf());
                });
            } else {
                Skip();
            }
        });
        return branch;
    }

    void AddLeaf(PendingLeaf& p, ezLeaves& target, const ezBranch* parent) {
        auto& f = p.fields;
        if (!f[kArrayIndex].empty()) Number("ezLeafArrayIndex", f[kArrayIndex], p.line);
        if (!f[kID].empty()) Number("ezLeafID", f[kID], p.line);
        bool isDefault = Bool("ezLeafDefault", f[kDefault], p.line);
        bool hidden = Bool("ezLh", f[kHidden], p.line);
        ezLeafPtr leaf;
        try {
            leaf = target.Add(std::move(f[kPageName]), std::move(f[kRelativeRoot]),
                              std::move(f[kPageElementID]), std::move(f[kName]), f[kID],
                              std::move(f[kBranchID]), f[kArrayIndex], f[kKey], &spine_, false);
        } catch (const Error& e) {
            throw Error(path_ + ": line " + std::to_string(p.line) + ": the leaf ID \"" + f[kID] +
                        "\" is used twice in one collection (element ezLeafID)");
        }
        leaf->SetDefaultLeaf(isDefault);
        if (isDefault) spine_.NoteDefaultMarkLoaded();
        leaf->SetHidden(hidden);
        if (parent) leaf->SetBranchID(parent->KeyText());
        if (p.hasCRD)
            for (auto& [n, d] : p.crd) leaf->AddCRDdata(n, d);
    }

    void AddBranch(PendingBranch& p, ezBranches& target) {
        if (!p.id.empty()) Number("ezBranchID", p.id, p.line);
        if (!p.arrayIndex.empty()) Number("ezBranchArrayIndex", p.arrayIndex, p.line);
        ezBranchPtr branch;
        try {
            branch = target.Add(p.id, p.arrayIndex, p.name, &spine_);
        } catch (const Error& e) {
            throw Error(path_ + ": line " + std::to_string(p.line) + ": the branch ID \"" + p.id +
                        "\" is used twice in one collection (element ezBranchID)");
        }
        for (auto& child : p.children) AddBranch(child, branch->ChildBranches());
        for (auto& leaf : p.leaves) AddLeaf(leaf, branch->Leaves(), branch.get());
        p.children.clear();
        p.leaves.clear();
    }

    xmlTextReaderPtr r_;
    const std::string& path_;
    ezSpine& spine_;
};

struct CapturedError {
    bool set = false;
    XmlParseError error;
};

void CaptureError(void* data, xmlErrorPtr e) {
    auto* captured = static_cast<CapturedError*>(data);
    if (captured->set || !e || e->level < XML_ERR_ERROR) return;
    captured->set = true;
    captured->error.code = e->code;
    captured->error.reason = e->message ? e->message : "";
    while (!captured->error.reason.empty() &&
           (captured->error.reason.back() == '\n' || captured->error.reason.back() == '\r'))
        captured->error.reason.pop_back();
    captured->error.line = e->line;
    captured->error.linePos = e->int2;
    captured->error.url = e->file ? e->file : "";
}

// True when the XML declaration at the start of the file names an encoding.
bool DeclaresEncoding(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[512];
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    std::string text(head, n);
    if (text.rfind("<?xml", 0) != 0 && text.rfind("\xEF\xBB\xBF<?xml", 0) != 0) return false;
    size_t end = text.find("?>");
    return text.substr(0, end).find("encoding") != std::string::npos;
}

constexpr int kReaderOptions = XML_PARSE_NONET | XML_PARSE_COMPACT;

}  // namespace

bool ezSpine::Load(const std::string& path) {
    DebugLog("in Load Spine");
    ResetContent();
    filePath_ = path;
    loadError_.reset();
    defaultMarksLoaded_ = 0;
    if (!FileExists(path)) return false;

    const bool declared = DeclaresEncoding(path);
    std::optional<std::string> encoding;
    for (int attempt = 0; attempt < 2; ++attempt) {
        CapturedError captured;
        xmlTextReaderPtr reader =
            xmlReaderForFile(path.c_str(), encoding ? encoding->c_str() : nullptr, kReaderOptions);
        if (!reader) throw Error(path + ": the spine file cannot be opened");
        xmlTextReaderSetStructuredErrorHandler(reader, &CaptureError, &captured);
        try {
            SpineReader(reader, path, *this).ReadDocument();
            xmlFreeTextReader(reader);
            return true;
        } catch (const ParseFailure&) {
            xmlFreeTextReader(reader);
            ResetContent();
            const int code = captured.error.code;
            if (!encoding && !declared &&
                (code == XML_ERR_INVALID_CHAR || code == XML_ERR_INVALID_ENCODING)) {
                encoding = ProjectCodePage();
                continue;
            }
            if (captured.error.url.empty()) captured.error.url = path;
            loadError_ = captured.error;
            UI().ShowMessage(FormatXmlParseError(captured.error), kApplicationTitle,
                             MessageButtons::Ok, MessageIcon::None);
            return false;
        } catch (...) {
            xmlFreeTextReader(reader);
            ResetContent();
            filePath_ = path;
            throw;
        }
    }
    return false;
}

namespace {

// Characters XML 1.0 cannot hold are written as blanks (vertical tab among them).
std::string XmlSafe(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') c = ' ';
    }
    return out;
}

class SpineWriter {
  public:
    explicit SpineWriter(xmlTextWriterPtr w) : w_(w) {}

    void Start(const char* name) { Check(xmlTextWriterStartElement(w_, X(name))); }
    void End() { Check(xmlTextWriterEndElement(w_)); }
    void Element(const char* name, const std::string& text) {
        Start(name);
        if (!text.empty()) Check(xmlTextWriterWriteString(w_, X(XmlSafe(text).c_str())));
        End();
    }
    void Empty(const char* name) {
        Start(name);
        End();
    }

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
        End();
        End();
    }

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

    static void Check(int rc) {
        if (rc < 0) throw Error("the spine document could not be written");
    }

  private:
    static const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
    xmlTextWriterPtr w_;
};

// Streams the document into a temporary file beside path and renames it over path.
void WriteSpineFile(const ezSpine& spine, const std::string& path) {
    std::string pattern = WriterTemporaryTemplate(path);
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw Error(path + ": the spine file cannot be written (" + std::strerror(errno) + ")");
    struct stat old {};
    mode_t mode = 0644;
    if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    fchmod(fd, mode);

    xmlOutputBufferPtr out = xmlOutputBufferCreateFd(fd, nullptr);
    xmlTextWriterPtr w = out ? xmlNewTextWriter(out) : nullptr;
    bool ok = w != nullptr;
    if (!w && out) xmlOutputBufferClose(out);
    if (ok) {
        try {
            xmlTextWriterSetIndent(w, 1);
            xmlTextWriterSetIndentString(w, reinterpret_cast<const xmlChar*>("  "));
            SpineWriter::Check(xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr));
            SpineWriter sw(w);
            sw.Start(spine.SpineType().c_str());
            sw.Empty("initNode");
            sw.Element("ezsName", spine.Name());
            sw.Element("ezsDescription", spine.Description());
            sw.Element("ezsSearchPageLimit", std::to_string(spine.SearchPageLimit()));
            sw.Element("ezsTOCbuttonLimit", std::to_string(spine.TOCbuttonLimit()));
            sw.Element("ezsEnc", BoolToText(spine.Encrypted()));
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
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || std::rename(pattern.c_str(), path.c_str()) != 0) {
        std::remove(pattern.c_str());
        throw Error(path + ": the spine file cannot be written");
    }
    SyncParentFolder(path);
}

}  // namespace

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
