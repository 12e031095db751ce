#include "search/search_index_writer.h"

#include <xapian.h>

#include <filesystem>

#include "search/page_text.h"
#include "search/page_word_sequences.h"
#include "support/error.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

std::string SearchIndexPath(const std::string& folder, const std::string& indexName) {
    return JoinPath(folder, indexName + ".fts");
}

std::string EncodeRecordData(const std::string& address, const std::string& title,
                             const std::string& spineFile, const std::string& leafReference) {
    return OneLine(address) + "\n" + OneLine(title) + "\n" + OneLine(spineFile) + "\n" +
           OneLine(leafReference);
}

std::string ReadPlainPage(const IndexPage& page) {
    if (!FileExists(page.pagePath)) throw Error("The page " + page.pagePath + " does not exist");
    return ffgetFileAsString(page.pagePath);
}

IndexBuildResult BuildSearchIndex(const std::string& databasePath,
                                  const std::vector<IndexPage>& pages, const PageReader& reader,
                                  const std::string& fingerprint, const IndexProgress& progress,
                                  const std::atomic<bool>* cancel) {
    IndexBuildResult result;
    const std::string building = databasePath + ".new";
    std::error_code ec;
    fs::remove_all(building, ec);
    try {
        Xapian::WritableDatabase db(building, Xapian::DB_CREATE_OR_OVERWRITE);
        PageWordSequences sequences;
        for (size_t i = 0; i < pages.size(); ++i) {
            if (cancel && cancel->load()) {
                result.cancelled = true;
                break;
            }
            const IndexPage& page = pages[i];
            PageText text;
            try {
                text = ExtractPageText(reader(page));
            } catch (const std::exception& e) {
                result.problems.push_back(e.what());
                if (progress) progress(i + 1, pages.size());
                continue;
            }
            Xapian::Document doc;
            Xapian::termpos position = 0;
            for (const std::string& word : text.words) {
                ++position;
                if (word.size() > kLongestIndexedWord) continue;
                doc.add_posting(word, position);
            }
            sequences.AddPage(text.words, kLongestIndexedWord);
            doc.set_data(EncodeRecordData(page.address,
                                          text.title.empty() ? page.title : text.title,
                                          page.spineFile, page.leafReference));
            db.add_document(doc);
            ++result.pagesIndexed;
            if (progress) progress(i + 1, pages.size());
        }
        if (result.cancelled) {
            db.close();
            fs::remove_all(building, ec);
            return result;
        }
        db.set_metadata(kIndexFormatKey, "1");
        db.set_metadata(kIndexFingerprintKey, fingerprint);
        db.set_metadata(kIndexTermCountKey, std::to_string(sequences.DistinctWords()));
        db.commit();
        db.close();
        sequences.Write(JoinPath(building, PageWordSequences::kFileName));
    } catch (const Xapian::Error& e) {
        fs::remove_all(building, ec);
        throw Error("The search index " + databasePath +
                    " cannot be written: " + e.get_description());
    }
    fs::remove_all(databasePath, ec);
    fs::rename(building, databasePath, ec);
    if (ec) {
        fs::remove_all(building, ec);
        throw Error("The search index " + databasePath +
                    " cannot be put in place: " + ec.message());
    }
    return result;
}

}  // namespace folia
