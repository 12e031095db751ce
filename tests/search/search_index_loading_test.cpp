// Building, replacing and choosing a spine's index: damaged and out-of-date indexes, what a
// killed build leaves, and the word sequences of enciphered pages.

#include <gtest/gtest.h>
#include <xapian.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "search/full_text_index.h"
#include "search/full_text_search.h"
#include "search/page_word_sequences.h"
#include "search/search_fixture.h"
#include "search/spine_index_pages.h"
#include "search/stop_list.h"
#include "spine/page_cipher.h"
#include "support/error.h"
#include "support/files.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace folia {
namespace {

// The fixture library copied to a temporary folder, with an index beside it built the way
// folia-tool index builds it.
class SearchIndexLoadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = dir_ / "library";
        fs::copy(std::string(FOLIA_FIXTURES) + "/search/library", library_,
                 fs::copy_options::recursive);
        cache_ = dir_ / "cache";
        shipped_ = SearchIndexPath(library_, "demo");
        LoadStopList(dir_ / "config");
    }
    void TearDown() override { UnloadStopList(); }

    IndexSource Source() { return IndexSourceForSpineFile(library_ + "/demo.ezs", library_); }

    void Ship() {
        auto pages = Source().pages();
        auto built = BuildSearchIndex(shipped_, pages, ReadIndexPage,
                                      MakeIndexStamp(library_ + "/demo.ezs", pages));
        ASSERT_EQ(built.pagesIndexed, 5u);
    }

    // Loads the index as the reader does; returns the folder used.
    std::string Load(const std::string& criteria = "", size_t* hits = nullptr) {
        FullTextSearch search;
        search.LoadIndex("demo", library_, cache_, Source());
        search.WaitForIndex();
        EXPECT_EQ(search.IndexLoadState, kIndexReady) << search.IndexError();
        if (!criteria.empty()) {
            search.Search(criteria, "");
            *hits = search.FullTextResults.size();
        }
        return search.IndexPath();
    }

    test::TempDir dir_;
    std::string library_, cache_, shipped_;
};

TEST_F(SearchIndexLoadingTest, DamagedShippedIndexGivesWayToOneBuiltFromThePages) {
    struct Damage {
        const char* file;
        bool truncate;  // else overwritten with a pattern of the same length
    };
    for (Damage damage : {Damage{"postlist.glass", false}, Damage{"postlist.glass", true},
                          Damage{"docdata.glass", false}, Damage{"iamglass", false}}) {
        SCOPED_TRACE(damage.file);
        fs::remove_all(cache_);
        Ship();
        EXPECT_EQ(Load(), shipped_);  // checked once and remembered; a later damage is seen
        const std::string table = shipped_ + "/" + damage.file;
        ASSERT_TRUE(FileExists(table));
        const size_t size = fs::file_size(table);
        WriteFileAtomically(table, damage.truncate ? ffgetFileAsString(table).substr(0, size / 2)
                                                   : std::string(size, '\xA5'));
        try {
            FullTextIndex::Check(shipped_);
            ADD_FAILURE() << "not found damaged";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(shipped_), std::string::npos) << e.what();
        }
        size_t hits = 0;
        EXPECT_EQ(Load("café", &hits), SearchIndexPath(cache_, "demo"));
        EXPECT_EQ(hits, 2u);
    }
}

TEST_F(SearchIndexLoadingTest, ChangedPagesMakeAnIndexOutOfDate) {
    Ship();
    EXPECT_EQ(Load(), shipped_);
    const std::string page = library_ + "/pages/p5.htm";
    const std::string original = ffgetFileAsString(page);
    const auto mtime = fs::last_write_time(page);

    // Same modification time, other size: the shipped index is stale; the cache gets one.
    WriteFileAtomically(page, ReplaceAll(original, "Nothing", "Zebras and nothing"));
    fs::last_write_time(page, mtime);
    size_t hits = 0;
    EXPECT_EQ(Load("zebras", &hits), SearchIndexPath(cache_, "demo"));
    EXPECT_EQ(hits, 1u);
    const auto built = fs::last_write_time(SearchIndexPath(cache_, "demo"));
    EXPECT_EQ(Load(), SearchIndexPath(cache_, "demo"));  // still up to date: used as it is
    EXPECT_EQ(fs::last_write_time(SearchIndexPath(cache_, "demo")), built);

    // Same size, later modification time: the cache index is rebuilt.
    WriteFileAtomically(page, ReplaceAll(original, "Nothing", "Walrus "));
    fs::last_write_time(page, mtime + std::chrono::seconds(5));
    EXPECT_EQ(Load("walrus", &hits), SearchIndexPath(cache_, "demo"));
    EXPECT_EQ(hits, 1u);
    EXPECT_EQ(Load("zebras", &hits), SearchIndexPath(cache_, "demo"));
    EXPECT_EQ(hits, 0u);
}

TEST_F(SearchIndexLoadingTest, AnOutOfDateIndexAnswersSaysSoAndIsRefreshed) {
    Ship();
    const std::string page = library_ + "/pages/p5.htm";
    // Saved through a new file renamed into place: the folder's time changes too.
    WriteFileAtomically(page, ReplaceAll(ffgetFileAsString(page), "Nothing", "Zebras "));
    // The new index waits in its build until the old one has answered.
    std::promise<void> answered;
    std::shared_future<void> go = answered.get_future().share();
    IndexSource source = Source();
    source.reader = [go](const IndexPage& p) {
        go.wait();
        return ReadIndexPage(p);
    };
    FullTextSearch search;
    search.LoadIndex("demo", library_, cache_, source);
    ASSERT_TRUE(search.WaitUntilLoaded(std::chrono::seconds(30)));
    ASSERT_EQ(search.IndexLoadState, kIndexReady) << search.IndexError();
    for (int i = 0; i < 3000 && search.IndexNote().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(search.IndexNote().find(shipped_), std::string::npos) << search.IndexNote();
    search.Search("zebras", "");
    EXPECT_TRUE(search.FullTextResults.empty());
    EXPECT_EQ(search.SearchMessage, search.IndexNote());
    EXPECT_EQ(search.IndexPath(), shipped_);
    search.Search("nothing", "");
    EXPECT_EQ(search.SearchMessage, "") << "said once";
    answered.set_value();
    search.WaitForIndex();
    search.Search("zebras", "");
    EXPECT_EQ(search.FullTextResults.size(), 1u);
    EXPECT_EQ(search.IndexPath(), SearchIndexPath(cache_, "demo"));
    EXPECT_EQ(search.IndexNote(), "");
    EXPECT_EQ(search.SearchMessage, "");
}

TEST_F(SearchIndexLoadingTest, OpeningReadsNoPageWhileTheSpineAndFoldersAreUnchanged) {
    const std::string page = library_ + "/pages/p5.htm";
    const std::string original = ffgetFileAsString(page);
    struct Case {
        const char* name;
        bool checkPages;      // the pages compared in the background as the reader does
        bool rewriteInPlace;  // a page rewritten in its file, its folder left as it was
        size_t pageLists;     // times the pages were listed
        size_t hits;          // of "walrus", once the loader has ended
    };
    for (Case c : {Case{"quick check only", false, false, 0, 0}, Case{"reader", true, false, 1, 0},
                   Case{"quick check misses a rewrite in place", false, true, 0, 0},
                   Case{"reader finds a rewrite in place", true, true, 1, 1}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(cache_);
        std::ofstream(page, std::ios::trunc) << original;
        Ship();
        const auto folderTime = fs::last_write_time(library_ + "/pages");
        if (c.rewriteInPlace) {
            std::ofstream(page, std::ios::trunc) << ReplaceAll(original, "Nothing", "Walrus ");
            fs::last_write_time(library_ + "/pages", folderTime);
        }
        size_t lists = 0;
        IndexSource source = Source();
        source.checkPagesWhenCurrent = c.checkPages;
        auto pages = source.pages;
        source.pages = [&lists, pages] {
            ++lists;
            return pages();
        };
        FullTextSearch search;
        search.LoadIndex("demo", library_, cache_, source);
        search.WaitForIndex();
        EXPECT_EQ(lists, c.pageLists);
        search.Search("walrus", "");
        EXPECT_EQ(search.FullTextResults.size(), c.hits);
    }
}

TEST_F(SearchIndexLoadingTest, NewTimesOnTheSameBytesKeepTheIndex) {
    // A checkout or a plain copy gives every file a new modification time.
    Ship();
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(library_ + "/pages"))
        fs::last_write_time(entry.path(), later);
    EXPECT_EQ(Load(), shipped_);
    EXPECT_FALSE(FolderExists(SearchIndexPath(cache_, "demo")));
    // The pages were read once: the finding is remembered for this copy.
    EXPECT_TRUE(FileExists(cache_ + "/demo.shipped-current"));
    EXPECT_EQ(Load(), shipped_);

    // A copy that gives the folders new times too: compared once, then current at opening.
    fs::last_write_time(library_ + "/pages", later);
    fs::remove(cache_ + "/demo.shipped-current");
    EXPECT_EQ(Load(), shipped_);
    EXPECT_TRUE(FileExists(cache_ + "/demo.shipped-quick"));
    IndexSource quickOnly = Source();
    quickOnly.checkPagesWhenCurrent = false;
    quickOnly.pages = [] {
        ADD_FAILURE() << "the pages were listed";
        return std::vector<IndexPage>();
    };
    FullTextSearch search;
    search.LoadIndex("demo", library_, cache_, quickOnly);
    search.WaitForIndex();
    EXPECT_EQ(search.IndexPath(), shipped_);

    // Other bytes of the same size are a change.
    const std::string page = library_ + "/pages/p5.htm";
    WriteFileAtomically(page, ReplaceAll(ffgetFileAsString(page), "Nothing", "Walrus "));
    size_t hits = 0;
    EXPECT_EQ(Load("walrus", &hits), SearchIndexPath(cache_, "demo"));
    EXPECT_EQ(hits, 1u);
}

TEST_F(SearchIndexLoadingTest, AKilledSwapLeavesAnIndexTheNextRunFinds) {
    Ship();
    // Killed after the old index was set aside, before the new one was renamed in.
    fs::rename(shipped_, shipped_ + ".old");
    dir_.Write("library/demo.fts.new/postlist.glass", "half written");
    EXPECT_EQ(Load(), shipped_);
    EXPECT_FALSE(FolderExists(shipped_ + ".old"));

    // The next build removes the leftovers and replaces the index.
    dir_.Write("library/demo.fts.old/iamglass", "left over");
    auto pages = Source().pages();
    pages.resize(2);
    BuildSearchIndex(shipped_, pages, ReadIndexPage, "");
    EXPECT_FALSE(FolderExists(shipped_ + ".old"));
    EXPECT_FALSE(FolderExists(shipped_ + ".new"));
    FullTextIndex index(shipped_);
    ASSERT_TRUE(index.Load(nullptr));
    EXPECT_EQ(index.PageCount(), 2u);
}

TEST_F(SearchIndexLoadingTest, WordSequencesOfEncipheredPagesAreEnciphered) {
    for (const char* name : {"p1", "p3"}) {
        const std::string definition = library_ + "/pages/" + name + ".ezc";
        WriteFileAtomically(definition,
                            ReplaceAll(ffgetFileAsString(definition), "<assocEncrypted>False",
                                       "<assocEncrypted>True"));
        Encipher(library_ + "/pages/" + name + ".htm");
    }
    Ship();
    const std::string sequences = shipped_ + "/" + PageWordSequences::kFileName;
    EXPECT_EQ(GetPageCipherState(sequences), PageCipherState::Enciphered);
    EXPECT_FALSE(Xapian::Database(shipped_).has_positions());
    size_t hits = 0;
    EXPECT_EQ(Load("\"pay review\"", &hits), shipped_);
    EXPECT_EQ(hits, 3u);

    // A publication without enciphered pages keeps them plain.
    SearchIndexLoadingTest::TearDown();
    fs::remove_all(library_);
    SetUp();
    Ship();
    EXPECT_EQ(GetPageCipherState(sequences), PageCipherState::Plain);
}

}  // namespace
}  // namespace folia
