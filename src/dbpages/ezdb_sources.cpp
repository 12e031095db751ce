/*
 * Reads the project's database sources file into EZDBs (each database with its fields and optional
 * image sets) and writes them back into the same XML document. The loaded document is kept, so
 * saving changes only the ezdb records and keeps the rest of the file. The program's single
 * sources object sits in a static slot. LoadDatabaseSources builds a new object completely, then
 * swaps it in and installs the seam.
 */
#include "dbpages/ezdb_sources.h"

#include <memory>

#include "dbpages/ezdb_seam.h"
#include "startup/project_settings.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {

namespace {

std::unique_ptr<ezdbSources>& SourcesSlot() {
    static std::unique_ptr<ezdbSources> sources = std::make_unique<ezdbSources>();
    return sources;
}

}  // namespace

ezdbSources& CurrentSources() {
    return *SourcesSlot();
}

void LoadDatabaseSources(const ProjectSettings& project, UserInterface* ui) {
    // Loading into a new object means a load that throws leaves the previous sources and seam in
    // place.
    auto sources = std::make_unique<ezdbSources>();
    sources->OpenCurrentSources(project.ConfigFolder, project.LibraryFolder, project.HasDBsources,
                                ui);
    SourcesSlot() = std::move(sources);
    InstallDatabaseSeam();
}

void ezdbSources::OpenCurrentSources(const std::string& configFolder,
                                     const std::string& libraryFolder, bool hasDbSources,
                                     UserInterface* ui) {
    // Path and databases are reset before the load, so a failed or skipped load leaves an empty
    // set tied to this file.
    path_ = JoinPath(configFolder, kDatabaseSourcesFile);
    ezdbs_ = EZDBs();
    ezdbs_.SetLibraryFolder(libraryFolder);
    doc_ = xLoadXML(path_, ui);
    // The document is kept even when the project has no database sources, so a later save writes
    // into it.
    if (!hasDbSources || doc_.Empty()) return;
    for (xmlNodePtr e : ChildElements(doc_.Root())) {
        if (NodeName(e) != "ezdb") continue;
        const std::string id = xGetNodeText(e, "ezdbID");
        // Prefixes every error raised for this record, including errors from fields and image
        // sets.
        const std::string where = path_ + ": database \"" + id + "\"";
        ezdb* db = nullptr;
        try {
            db = &ezdbs_.Add(id, xGetNodeText(e, "ezdbName"),
                             xGetNodeText(e, "ezdbConnectionString"),
                             xGetNodeText(e, "ezdbTableName"), xGetNodeText(e, "ezdbDescription"),
                             xGetNodeText(e, "ezdbFileName"));
            xmlNodePtr fields = xGetNode(e, "ezdbFields");
            // The fields element is required, while image sets below are optional.
            if (!fields) throw Error("the element ezdbFields is missing");
            for (xmlNodePtr f : ChildElements(fields)) {
                if (NodeName(f) != "ezdbField") continue;
                db->Fields.Add(xGetNodeText(f, "ezdbfName"), xGetNodeText(f, "ezdbfType"),
                               xGetNodeText(f, "ezdbfDescription"));
            }
            if (xmlNodePtr sets = xGetNode(e, "ezdbImageSets")) {
                for (xmlNodePtr s : ChildElements(sets)) {
                    if (NodeName(s) != "ezdbImageSet") continue;
                    ezdbImageSet& set = db->ImageSets.Add(
                        xGetNodeText(s, "isAssocField"), xGetNodeText(s, "isRelativePath"),
                        xGetNodeText(s, "isFilePrefix"), xGetNodeText(s, "isFileSuffix"),
                        xGetNodeText(s, "isID"));
                    set.UseDummyImage =
                        TextToBool(xGetNodeText(s, "isUseDummyImage"), where + ": isUseDummyImage");
                }
            }
        } catch (const Error& err) {
            throw Error(where + ": " + err.what());
        }
    }
}

// Without a loaded document, a root "ezdbSources" is created along with an "initNode" child.
void ezdbSources::SaveCurrentSources(const std::string& path) {
    if (doc_.Empty()) {
        doc_ = xInitDocument("ezdbSources");
        xAddElement(doc_.get(), doc_.Root(), "initNode");
    }
    xmlDocPtr doc = doc_.get();
    xmlNodePtr root = doc_.Root();
    // Every ezdb element is removed first, so databases no longer in the collection disappear.
    // next is read before the node is freed.
    for (xmlNodePtr n = root->children; n;) {
        xmlNodePtr next = n->next;
        if (n->type == XML_ELEMENT_NODE && NodeName(n) == "ezdb") {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
        n = next;
    }
    for (const auto& db : ezdbs_) {
        const std::string id = std::to_string(db->ID);
        // Since the ezdb elements were all removed, this adds a new element for each database. The
        // field and image-set elements are then found or added by their key text.
        xmlNodePtr e = xFindOrAddKeyed(doc, root, "ezdb", "ezdbID", id);
        xSetNodeText(doc, e, "ezdbID", id);
        xSetNodeText(doc, e, "ezdbName", db->Name);
        xSetNodeText(doc, e, "ezdbDescription", db->Description);
        xSetNodeText(doc, e, "ezdbConnectionString", db->RawConnectionString());
        xSetNodeText(doc, e, "ezdbTableName", db->TableName);
        xSetNodeText(doc, e, "ezdbFileName", db->FileName);
        xmlNodePtr fields = xGetNode(e, "ezdbFields");
        if (!fields) fields = xAddElement(doc, e, "ezdbFields");
        for (const auto& f : db->Fields) {
            xmlNodePtr fe = xFindOrAddKeyed(doc, fields, "ezdbField", "ezdbfName", f->Name);
            xSetNodeText(doc, fe, "ezdbfName", f->Name);
            xSetNodeText(doc, fe, "ezdbfType", f->FieldType);
            xSetNodeText(doc, fe, "ezdbfDescription", f->Description);
        }
        xmlNodePtr sets = xGetNode(e, "ezdbImageSets");
        if (!sets) sets = xAddElement(doc, e, "ezdbImageSets");
        for (const auto& s : db->ImageSets) {
            xmlNodePtr se = xFindOrAddKeyed(doc, sets, "ezdbImageSet", "isID", s->ID);
            xSetNodeText(doc, se, "isAssocField", s->AssocFieldName);
            xSetNodeText(doc, se, "isFilePrefix", s->filePrefix);
            xSetNodeText(doc, se, "isFileSuffix", s->fileSuffix);
            xSetNodeText(doc, se, "isID", s->ID);
            xSetNodeText(doc, se, "isRelativePath", s->relativePath);
            xSetNodeText(doc, se, "isUseDummyImage", BoolToText(s->UseDummyImage));
        }
    }
    // path_ changes only after Save returns, so a failed save keeps the old target.
    std::string target = path.empty() ? path_ : path;
    if (target.empty()) throw Error("The database sources have no file to be saved to.");
    doc_.Save(target);
    path_ = target;
}

}  // namespace folia
