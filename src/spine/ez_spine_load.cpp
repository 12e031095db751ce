// Loading the spine file: libxml2's SAX2 parser feeds the model directly, element by element,
// with no document tree. A branch is gathered until its end tag (its fields may come in any
// order) and then added with its sub-branches and leaves; leaves under the root are added as
// soon as each ends. Entity declarations are refused before anything is expanded.

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spine/ez_spine.h"
#include "spine/spine_numbers.h"
#include "support/code_page.h"
#include "support/debug_log.h"
#include "support/error.h"
#include "support/files.h"
#include "support/user_interface.h"
#include "support/xml_document.h"

namespace folia {

namespace {

// The fields of one ezLeaf element, in the order ezLeaves.Add takes them.
enum LeafField {
    // Indexes PendingLeaf::fields. The order must match Tag::kLeafPageName through
    // Tag::kLeafHidden, because LeafFieldOf maps a tag to a field by subtraction: kLeafKey minus
    // kLeafPageName is 7, which is kKey.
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

// Every element name the loader knows; anything else is skipped with its content.
enum class Tag : uint8_t {
    // kOther must stay first, and the ten leaf tags must stay contiguous for IsLeafField and
    // LeafFieldOf.
    kOther,
    kLeafPageName,
    kLeafRelativeRoot,
    kLeafPageElementID,
    kLeafName,
    kLeafID,
    kLeafBranchID,
    kLeafArrayIndex,
    kLeafKey,
    kLeafDefault,
    kLeafHidden,
    kName,
    kDescription,
    kSearchPageLimit,
    kTOCbuttonLimit,
    kEnc,
    kBranches,
    kLeaves,
    kBranch,
    kLeaf,
    kBranchID,
    kBranchArrayIndex,
    kBranchName,
    kCRD,
    kCRDi,
    kN,
    kD,
};

// One entry for each Tag except kOther (26 of them). It is searched linearly with strcmp, but
// TagOf caches the result per interned name, so each distinct name is searched once.
constexpr std::array<std::pair<const char*, Tag>, 26> kTags = {{
    {"ezLeafPageName", Tag::kLeafPageName},
    {"ezLeafRelativeRoot", Tag::kLeafRelativeRoot},
    {"ezLeafPageElementID", Tag::kLeafPageElementID},
    {"ezLeafName", Tag::kLeafName},
    {"ezLeafID", Tag::kLeafID},
    {"ezLeafBranchID", Tag::kLeafBranchID},
    {"ezLeafArrayIndex", Tag::kLeafArrayIndex},
    {"ezLeafKey", Tag::kLeafKey},
    {"ezLeafDefault", Tag::kLeafDefault},
    {"ezLh", Tag::kLeafHidden},
    {"ezsName", Tag::kName},
    {"ezsDescription", Tag::kDescription},
    {"ezsSearchPageLimit", Tag::kSearchPageLimit},
    {"ezsTOCbuttonLimit", Tag::kTOCbuttonLimit},
    {"ezsEnc", Tag::kEnc},
    {"ezsBranches", Tag::kBranches},
    {"ezsLeaves", Tag::kLeaves},
    {"ezBranch", Tag::kBranch},
    {"ezLeaf", Tag::kLeaf},
    {"ezBranchID", Tag::kBranchID},
    {"ezBranchArrayIndex", Tag::kBranchArrayIndex},
    {"ezBranchName", Tag::kBranchName},
    {"CRD", Tag::kCRD},
    {"CRDi", Tag::kCRDi},
    {"n", Tag::kN},
    {"d", Tag::kD},
}};

bool IsLeafField(Tag t) {
    return t >= Tag::kLeafPageName && t <= Tag::kLeafHidden;
}
int LeafFieldOf(Tag t) {
    return static_cast<int>(t) - static_cast<int>(Tag::kLeafPageName);
}

// Text of one ezLeaf, gathered until its end tag. seen marks fields already started, so a repeated
// field element is skipped and the first one wins. line is the start tag's line, used in error
// messages.
struct PendingLeaf {
    std::array<std::string, kLeafFieldCount> fields;
    std::array<bool, kLeafFieldCount> seen{};
    bool hasCRD = false;
    std::vector<std::pair<std::string, std::string>> crd;
    int line = 0;
};

// A branch is held whole until its end tag because its ID may come after its children. The
// children and leaves it holds are added only once the branch itself exists in the model.
struct PendingBranch {
    std::string id, arrayIndex, name;
    bool seenId = false, seenIndex = false, seenName = false;
    bool hasLeaves = false, hasBranches = false;
    std::vector<PendingLeaf> leaves;
    std::vector<PendingBranch> children;
    int line = 0;
};

// What an open element is to the loader.
enum class Frame : uint8_t {
    kRoot,
    kRootLeaves,    // ezsLeaves under the root: each leaf is added when it ends
    kRootBranches,  // ezsBranches under the root: each branch is added when it ends
    kBranchLeaves,  // ezsLeaves of a branch
    kBranchBranches,
    kBranch,
    kLeaf,
    kCRD,
    kCRDi,
    kText,  // an element whose text is being gathered (nested elements add theirs)
    kSkip,  // an element whose content is ignored
};

// What the gathered text goes to when its element ends.
enum class TextTarget : uint8_t {
    kSpineName,
    kDescription,
    kSearchPageLimit,
    kTOCbuttonLimit,
    kEnc,
    kLeafField,
    kBranchID,
    kBranchArrayIndex,
    kBranchName,
    kCRDn,
    kCRDd,
};

// Only the first error of level XML_ERR_ERROR or above is kept.
struct CapturedError {
    bool set = false;
    XmlParseError error;
};

// Serves one Parse call. The libxml2 callbacks are static and reach the loader through the parser
// context's _private pointer, which Parse sets.
class SpineSaxLoader {
  public:
    SpineSaxLoader(const std::string& path, ezSpine& spine) : path_(path), spine_(spine) {}

    // Parses the file; returns normally when the parser finished or stopped. A failure of the
    // model (a value that is not a number...) is rethrown; parse errors are left in error().
    void Parse(const char* encoding);
    // True when the document is not well-formed; error() then says why.
    bool failed() const { return failed_; }
    const CapturedError& error() const { return captured_; }
    bool refusedEntity() const { return refused_; }
    const std::string& refusedName() const { return refusedName_; }
    int refusedLine() const { return refusedLine_; }

  private:
    static SpineSaxLoader& Of(void* ctx) {
        return *static_cast<SpineSaxLoader*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    }
    static void OnStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*,
                        int, const xmlChar**, int, int, const xmlChar**);
    static void OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*);
    static void OnText(void* ctx, const xmlChar* text, int length);
    static void OnEntity(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*,
                         xmlChar*);
    static void OnUnparsedEntity(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*,
                                 const xmlChar*);
    static void OnError(void* ctx, xmlErrorPtr e);

    // Stops the parser and keeps the exception for Parse to rethrow.
    void Stop(std::exception_ptr failure) {
        if (!failure_) failure_ = std::move(failure);
        xmlStopParser(ctxt_);
    }

    Tag TagOf(const xmlChar* localname, const xmlChar* prefix);
    int Line() const { return ctxt_->input ? ctxt_->input->line : 0; }
    void Start(Tag tag);
    void End();
    // Pushes a kText frame and resets the buffer, target and nested depth. The line is taken at
    // the start tag so that conversion errors point there.
    void StartText(TextTarget target, int leafField = 0) {
        text_.clear();
        textTarget_ = target;
        textField_ = leafField;
        textLine_ = Line();
        textDepth_ = 0;
        frames_.push_back(Frame::kText);
    }
    void EndText();

    [[noreturn]] void Fail(const std::string& element, const std::string& value, int line,
                           const char* what) {
        throw Error(path_ + ": line " + std::to_string(line) + ": the element " + element +
                    " holds \"" + value + "\", which is not " + what);
    }
    // Empty text yields 0 without parsing, so an empty ezsSearchPageLimit sets the limit to 0. Any
    // other text that ParseSpineNumber rejects throws through Fail.
    int32_t Number(const char* element, const std::string& text, int line) {
        if (text.empty()) return 0;
        auto n = ParseSpineNumber(text);
        if (!n) Fail(element, text, line, "a whole number");
        return *n;
    }
    // Unlike Number, empty text is not special-cased; it goes to ParseSpineBool as it is.
    bool Bool(const char* element, const std::string& text, int line) {
        auto b = ParseSpineBool(text);
        if (!b) Fail(element, text, line, "True or False");
        return *b;
    }
    void AddLeaf(PendingLeaf& p, ezLeaves& target, const ezBranch* parent);
    void AddBranch(PendingBranch& p, ezBranches& target);

    // Held by reference, so the string passed to the constructor must outlive the loader.
    const std::string& path_;
    ezSpine& spine_;
    xmlParserCtxtPtr ctxt_ = nullptr;
    CapturedError captured_;
    bool failed_ = false;
    std::exception_ptr failure_;
    bool refused_ = false;
    std::string refusedName_;
    int refusedLine_ = 0;

    // Element names are interned by the parser, so each one is looked up once.
    std::unordered_map<const xmlChar*, Tag> tagCache_;

    std::vector<Frame> frames_;
    // An unknown element's whole subtree costs one frame. For example, <x><y/></x> pushes kSkip
    // for x; y raises this counter to 1 and its end lowers it to 0, so only x's end pops the
    // frame.
    int skipDepth_ = 0;  // elements open inside the outermost skipped one
    std::string text_;
    TextTarget textTarget_ = TextTarget::kSpineName;
    int textField_ = 0;
    int textLine_ = 0;
    int textDepth_ = 0;  // elements open inside the one whose text is gathered

    // Only one leaf is gathered at a time, since a leaf's own children are never leaves. When it
    // ends, it is either added at once or moved into the innermost pending branch.
    PendingLeaf leaf_;
    bool leafCRDSeen_ = false;
    std::pair<std::string, std::string> crdEntry_;
    bool crdSeenN_ = false, crdSeenD_ = false;
    // Branches being gathered, outermost first.
    std::vector<PendingBranch> branches_;
    // Start time of the root ezsBranches element, used only for the debug log when it ends.
    std::chrono::steady_clock::time_point branchesStart_;
};

// Prefixed names are always kOther and are not cached. Unknown unprefixed names are cached as
// kOther too, so each is searched only once.
Tag SpineSaxLoader::TagOf(const xmlChar* localname, const xmlChar* prefix) {
    if (prefix) return Tag::kOther;  // a prefixed name is another element
    auto it = tagCache_.find(localname);
    if (it != tagCache_.end()) return it->second;
    Tag tag = Tag::kOther;
    for (const auto& [name, t] : kTags) {
        if (std::strcmp(reinterpret_cast<const char*>(localname), name) == 0) {
            tag = t;
            break;
        }
    }
    tagCache_.emplace(localname, tag);
    return tag;
}

// The first start tag sets the spine type to its qualified name: for a root "p:spine" that is
// prefix, colon, local name. Inside a skipped element or a text element, start tags only raise the
// matching depth counter.
void SpineSaxLoader::OnStart(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                             const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) {
    SpineSaxLoader& self = Of(ctx);
    if (self.failure_) return;
    try {
        if (self.frames_.empty()) {
            // The document element: its qualified name is the spine type.
            std::string name = reinterpret_cast<const char*>(localname);
            if (prefix) name = reinterpret_cast<const char*>(prefix) + (":" + name);
            self.spine_.SetSpineType(std::move(name));
            self.frames_.push_back(Frame::kRoot);
            return;
        }
        Frame top = self.frames_.back();
        if (top == Frame::kSkip) {
            ++self.skipDepth_;
            return;
        }
        if (top == Frame::kText) {
            ++self.textDepth_;
            return;
        }
        self.Start(self.TagOf(localname, prefix));
    } catch (...) {
        self.Stop(std::current_exception());
    }
}

// The tag's meaning depends on the parent frame. Any unexpected tag, or a repeat of a field
// already seen, pushes kSkip with a fresh depth of 0. Every frame pushed here is popped by End
// when its element closes.
void SpineSaxLoader::Start(Tag tag) {
    auto skip = [this] {
        skipDepth_ = 0;
        frames_.push_back(Frame::kSkip);
    };
    switch (frames_.back()) {
        case Frame::kRoot:
            switch (tag) {
                case Tag::kName:
                    return StartText(TextTarget::kSpineName);
                case Tag::kDescription:
                    return StartText(TextTarget::kDescription);
                case Tag::kSearchPageLimit:
                    return StartText(TextTarget::kSearchPageLimit);
                case Tag::kTOCbuttonLimit:
                    return StartText(TextTarget::kTOCbuttonLimit);
                case Tag::kEnc:
                    return StartText(TextTarget::kEnc);
                case Tag::kBranches:
                    branchesStart_ = std::chrono::steady_clock::now();
                    return frames_.push_back(Frame::kRootBranches);
                case Tag::kLeaves:
                    return frames_.push_back(Frame::kRootLeaves);
                default:
                    return skip();
            }
        case Frame::kRootLeaves:
        case Frame::kBranchLeaves:
            if (tag != Tag::kLeaf) return skip();
            // A fresh PendingLeaf per ezLeaf, so no field carries over from the previous leaf.
            leaf_ = PendingLeaf();
            leaf_.line = Line();
            leafCRDSeen_ = false;
            return frames_.push_back(Frame::kLeaf);
        case Frame::kRootBranches:
        case Frame::kBranchBranches:
            if (tag != Tag::kBranch) return skip();
            // Nested branches stack up here; the innermost pending branch is always
            // branches_.back().
            branches_.emplace_back();
            branches_.back().line = Line();
            return frames_.push_back(Frame::kBranch);
        case Frame::kBranch: {
            PendingBranch& b = branches_.back();
            if (tag == Tag::kBranchID && !b.seenId) {
                b.seenId = true;
                return StartText(TextTarget::kBranchID);
            }
            if (tag == Tag::kBranchArrayIndex && !b.seenIndex) {
                b.seenIndex = true;
                return StartText(TextTarget::kBranchArrayIndex);
            }
            if (tag == Tag::kBranchName && !b.seenName) {
                b.seenName = true;
                return StartText(TextTarget::kBranchName);
            }
            if (tag == Tag::kBranches && !b.hasBranches) {
                b.hasBranches = true;
                return frames_.push_back(Frame::kBranchBranches);
            }
            if (tag == Tag::kLeaves && !b.hasLeaves) {
                b.hasLeaves = true;
                return frames_.push_back(Frame::kBranchLeaves);
            }
            return skip();
        }
        case Frame::kLeaf:
            if (IsLeafField(tag)) {
                const int f = LeafFieldOf(tag);
                if (leaf_.seen[f]) return skip();
                leaf_.seen[f] = true;
                return StartText(TextTarget::kLeafField, f);
            }
            if (tag == Tag::kCRD && !leafCRDSeen_) {
                leafCRDSeen_ = true;
                leaf_.hasCRD = true;
                return frames_.push_back(Frame::kCRD);
            }
            return skip();
        case Frame::kCRD:
            if (tag != Tag::kCRDi) return skip();
            // A CRDi without n or d leaves that half as an empty string.
            crdEntry_ = {};
            crdSeenN_ = crdSeenD_ = false;
            return frames_.push_back(Frame::kCRDi);
        case Frame::kCRDi:
            if (tag == Tag::kN && !crdSeenN_) {
                crdSeenN_ = true;
                return StartText(TextTarget::kCRDn);
            }
            if (tag == Tag::kD && !crdSeenD_) {
                crdSeenD_ = true;
                return StartText(TextTarget::kCRDd);
            }
            return skip();
        // Not reached: OnStart handles these frames before calling Start.
        case Frame::kText:
        case Frame::kSkip:
            return;
    }
}

// An end tag inside a skipped or text element only lowers the depth counter. Only the end of the
// element that pushed the frame reaches End. The empty check covers events after the root has
// closed.
void SpineSaxLoader::OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    SpineSaxLoader& self = Of(ctx);
    if (self.failure_ || self.frames_.empty()) return;
    try {
        Frame top = self.frames_.back();
        if (top == Frame::kSkip && self.skipDepth_ > 0) {
            --self.skipDepth_;
            return;
        }
        if (top == Frame::kText && self.textDepth_ > 0) {
            --self.textDepth_;
            return;
        }
        self.End();
    } catch (...) {
        self.Stop(std::current_exception());
    }
}

// Pops first, so frames_.back() is then the enclosing element's frame.
void SpineSaxLoader::End() {
    const Frame top = frames_.back();
    frames_.pop_back();
    switch (top) {
        case Frame::kText:
            return EndText();
        case Frame::kLeaf: {
            const Frame parent = frames_.back();
            if (parent == Frame::kRootLeaves) {
                AddLeaf(leaf_, spine_.Leaves(), nullptr);
            } else {
                // A branch's leaves wait with it, because the branch must be added to the model
                // before its leaves can be.
                branches_.back().leaves.push_back(std::move(leaf_));
            }
            return;
        }
        case Frame::kCRDi:
            leaf_.crd.push_back(std::move(crdEntry_));
            return;
        case Frame::kBranch: {
            // The finished branch is taken off the stack before deciding where it goes. It becomes
            // a root branch, or a child of the next pending branch out.
            PendingBranch done = std::move(branches_.back());
            branches_.pop_back();
            if (frames_.back() == Frame::kRootBranches) {
                AddBranch(done, spine_.Branches());
            } else {
                branches_.back().children.push_back(std::move(done));
            }
            return;
        }
        // Logs the milliseconds spent inside the root ezsBranches element.
        case Frame::kRootBranches: {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - branchesStart_)
                          .count();
            DebugLog("LoadBranches: " + std::to_string(ms));
            return;
        }
        default:
            return;
    }
}

// Numbers and booleans are converted when their element ends. A conversion failure throws out
// through OnEnd, which stops the parser; Parse then rethrows it.
void SpineSaxLoader::EndText() {
    switch (textTarget_) {
        case TextTarget::kSpineName:
            return spine_.SetName(std::move(text_));
        case TextTarget::kDescription:
            return spine_.SetDescription(std::move(text_));
        case TextTarget::kSearchPageLimit:
            return spine_.SetSearchPageLimit(Number("ezsSearchPageLimit", text_, textLine_));
        case TextTarget::kTOCbuttonLimit:
            return spine_.SetTOCbuttonLimit(Number("ezsTOCbuttonLimit", text_, textLine_));
        case TextTarget::kEnc:
            return spine_.SetEncrypted(Bool("ezsEnc", text_, textLine_));
        case TextTarget::kLeafField:
            leaf_.fields[textField_] = std::move(text_);
            return;
        case TextTarget::kBranchID:
            branches_.back().id = std::move(text_);
            return;
        case TextTarget::kBranchArrayIndex:
            branches_.back().arrayIndex = std::move(text_);
            return;
        case TextTarget::kBranchName:
            branches_.back().name = std::move(text_);
            return;
        case TextTarget::kCRDn:
            crdEntry_.first = std::move(text_);
            return;
        case TextTarget::kCRDd:
            crdEntry_.second = std::move(text_);
            return;
    }
}

// Text arrives in chunks, hence append. Text outside a kText frame is dropped. Text of nested
// elements inside a text element is added too, because the frame stays kText.
void SpineSaxLoader::OnText(void* ctx, const xmlChar* text, int length) {
    SpineSaxLoader& self = Of(ctx);
    if (!self.frames_.empty() && self.frames_.back() == Frame::kText)
        self.text_.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

// Settings documents need no document type entities, and expanding them is how a small file
// makes a parser build gigabytes: the first entity declaration stops the parser.
void SpineSaxLoader::OnEntity(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*,
                              xmlChar*) {
    // Only the first refused declaration's name and line are kept; any later call just stops the
    // parser again.
    SpineSaxLoader& self = Of(ctx);
    if (!self.refused_) {
        self.refused_ = true;
        self.refusedName_ = name ? reinterpret_cast<const char*>(name) : "";
        self.refusedLine_ = self.Line();
    }
    xmlStopParser(self.ctxt_);
}

void SpineSaxLoader::OnUnparsedEntity(void* ctx, const xmlChar* name, const xmlChar*,
                                      const xmlChar*, const xmlChar*) {
    // Unparsed entity declarations are refused in the same way.
    OnEntity(ctx, name, 0, nullptr, nullptr, nullptr);
}

void SpineSaxLoader::OnError(void* ctx, xmlErrorPtr e) {
    CapturedError& captured = Of(ctx).captured_;
    // Warnings and any errors after the first are ignored. Trailing line breaks in the message are
    // trimmed; int2 is the column.
    if (captured.set || !e || e->level < XML_ERR_ERROR) return;
    captured.set = true;
    captured.error.code = e->code;
    captured.error.reason = e->message ? e->message : "";
    while (!captured.error.reason.empty() &&
           (captured.error.reason.back() == '\n' || captured.error.reason.back() == '\r'))
        captured.error.reason.pop_back();
    captured.error.line = e->line;
    captured.error.linePos = e->int2;
    captured.error.url = e->file ? e->file : "";
}

// The ID and array index are only checked to be numbers when not empty; they are passed to Add as
// text. f[kID] is copied rather than moved, so it is still there for the duplicate message. An
// Error from Add is reported against the leaf's start line.
void SpineSaxLoader::AddLeaf(PendingLeaf& p, ezLeaves& target, const ezBranch* parent) {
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
    // Under a branch, the parent's key replaces whatever ezLeafBranchID held.
    if (parent) leaf->SetBranchID(parent->KeyText());
    if (p.hasCRD)
        for (auto& [n, d] : p.crd) leaf->AddCRDdata(n, d);
}

// The branch is added first so that its child collections exist. Then its child branches are added
// recursively, then its leaves. The clears release the pending data once it is in the model.
void SpineSaxLoader::AddBranch(PendingBranch& p, ezBranches& target) {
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

// Uses a new context each call, freed before returning. The handler is zeroed so only the
// callbacks set here run. XML_SAX2_MAGIC makes the parser call the namespace-aware element
// callbacks. NONET forbids network access, and BIG_LINES keeps line numbers correct past 65535.
void SpineSaxLoader::Parse(const char* encoding) {
    ctxt_ = xmlNewParserCtxt();
    if (!ctxt_) throw Error(path_ + ": out of memory reading the spine file");
    xmlSAXHandler* sax = ctxt_->sax;
    std::memset(sax, 0, sizeof *sax);
    sax->initialized = XML_SAX2_MAGIC;
    sax->startElementNs = &OnStart;
    sax->endElementNs = &OnEnd;
    sax->characters = &OnText;
    // The same callback for blanks, so that blank text is never set aside as ignorable.
    sax->ignorableWhitespace = &OnText;
    sax->cdataBlock = &OnText;
    sax->entityDecl = &OnEntity;
    sax->unparsedEntityDecl = &OnUnparsedEntity;
    sax->serror = &OnError;
    ctxt_->_private = this;
    // The parser may still hand back a document (one made for an entity declaration before the
    // parse was stopped, say); nothing here uses it.
    if (xmlDocPtr doc = xmlCtxtReadFile(ctxt_, path_.c_str(), encoding,
                                        XML_PARSE_NONET | XML_PARSE_BIG_LINES)) {
        xmlFreeDoc(doc);
    }
    // Stops made here, for a refused entity or a model failure, are not counted as a malformed
    // document.
    failed_ = !ctxt_->wellFormed && !refused_ && !failure_;
    if (failed_ && !captured_.set) {
        // Stopped without a message (an empty file, say): the parser's own record says why.
        if (const xmlError* e = xmlCtxtGetLastError(ctxt_); e && e->code != XML_ERR_OK) {
            OnError(ctxt_, const_cast<xmlErrorPtr>(e));
        } else {
            captured_.set = true;
            captured_.error.code = -1;
            captured_.error.reason = "The document is empty or not XML.";
        }
    }
    if (ctxt_->myDoc) xmlFreeDoc(ctxt_->myDoc);
    ctxt_->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt_);
    ctxt_ = nullptr;
    // Rethrown only after the context and any document are freed, so a failure leaves nothing
    // allocated.
    if (failure_) std::rethrow_exception(failure_);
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

}  // namespace

// Starts from empty content and always records path in filePath_. It returns false for a missing
// or too-large file, a refused entity or a parse error; the last three also set loadError_ and
// show a message. Failures of the model itself are rethrown after the content is reset.
bool ezSpine::Load(const std::string& path) {
    DebugLog("in Load Spine");
    ResetContent();
    filePath_ = path;
    loadError_.reset();
    defaultMarksLoaded_ = 0;
    if (!FileExists(path)) return false;
    // The size is checked before any parsing starts.
    if (!FileFitsLimit(path, kSpineFileLimit)) {
        XmlParseError e;
        e.code = XML_ERR_USER_STOP;
        e.reason = TooLargeMessage(path, kSpineFileLimit);
        e.url = path;
        loadError_ = e;
        UI().ShowMessage(FormatXmlParseError(e), kApplicationTitle, MessageButtons::Ok,
                         MessageIcon::None);
        return false;
    }

    const bool declared = DeclaresEncoding(path);
    std::optional<std::string> encoding;
    // The leaves made here share large blocks; leaves added later are made one by one.
    struct ArenaScope {
        std::shared_ptr<LeafArena>& arena;
        ~ArenaScope() { arena.reset(); }
    } arenaScope{loadArena_};
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A new arena per attempt, so leaves from a failed first attempt are not shared with the
        // second.
        loadArena_ = std::make_shared<LeafArena>();
        SpineSaxLoader loader(path, *this);
        try {
            loader.Parse(encoding ? encoding->c_str() : nullptr);
        } catch (...) {
            // Partly loaded content is discarded before the exception leaves Load, and filePath_
            // is assigned again after the reset.
            ResetContent();
            filePath_ = path;
            throw;
        }
        if (loader.refusedEntity()) {
            ResetContent();
            XmlParseError e;
            e.code = XML_ERR_USER_STOP;
            e.reason = path + " declares the entity \"" + loader.refusedName() +
                       "\" in its document type; settings files may not declare entities, so "
                       "the file is not read";
            e.line = loader.refusedLine();
            e.url = path;
            loadError_ = e;
            UI().ShowMessage(FormatXmlParseError(e), kApplicationTitle, MessageButtons::Ok,
                             MessageIcon::None);
            return false;
        }
        if (!loader.failed()) return true;
        // Cleared before a retry, so the first attempt's partial leaves do not remain.
        ResetContent();
        XmlParseError error = loader.error().error;
        // A second attempt is made only once, and only when the file declares no encoding and the
        // first failed on its bytes. For example, an undeclared file with bytes invalid in the
        // parser's default encoding is read again in ProjectCodePage().
        if (!encoding && !declared &&
            (error.code == XML_ERR_INVALID_CHAR || error.code == XML_ERR_INVALID_ENCODING)) {
            encoding = ProjectCodePage();
            continue;
        }
        if (error.url.empty()) error.url = path;
        loadError_ = error;
        UI().ShowMessage(FormatXmlParseError(error), kApplicationTitle, MessageButtons::Ok,
                         MessageIcon::None);
        return false;
    }
    return false;
}

}  // namespace folia
