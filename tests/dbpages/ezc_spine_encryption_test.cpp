// The enciphering passes over a whole spine, on a copy of the demo publication, and the
// deletion of a leaf together with its page.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "dbpages/ezc_object.h"
#include "dbpages/ezc_spine_page_definitions.h"
#include "spine/ez_spine.h"
#include "spine/page_cipher.h"
#include "support/files.h"
#include "support/reader_settings.h"

namespace folia {
namespace {

namespace fs = std::filesystem;

// Every file below a folder with its bytes, by relative path.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // Keys are paths relative to the folder, so snapshots taken at different times compare equal
    // whenever every file holds the same bytes. Only regular files count, so an empty folder that
    // a pass leaves behind does not change the result.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = test::ReadFile(entry.path());
    return files;
}

class SpineEncryption : public ::testing::Test {
  protected:
    // The snapshot is taken after the copy, so every test compares against the demo as it stands
    // in this temporary library. The temp folder is where deciphered copies of pages and pictures
    // are written.
    void SetUp() override {
        library = root.path() + "/library";
        CopyDemo();
        fs::create_directories(root.path() + "/temp");
        original = Snapshot(library);
    }
    // Removing first means the copy always lands on an empty folder. The interrupted-run cases
    // rely on this to start each case from untouched demo files.
    void CopyDemo() {
        fs::remove_all(library);
        fs::copy(std::string(FOLIA_SAMPLES) + "/demo/library", library,
                 fs::copy_options::recursive);
    }
    // Each call builds a fresh spine, so every pass reads the spine and its definitions from disk.
    // When no definitions are passed, the real ones over the library and temp folder are used. A
    // failed Load is only recorded as a test failure; the spine is still returned.
    std::unique_ptr<ezSpine> Open(const std::string& name,
                                  std::shared_ptr<ezSpinePageDefinitions> definitions = nullptr) {
        auto spine = std::make_unique<ezSpine>();
        spine->SetUserInterface(&ui);
        EXPECT_TRUE(spine->Load(library + "/" + name));
        spine->SetLibraryFolder(library);
        if (!definitions)
            definitions = std::make_shared<ezcSpinePageDefinitions>(library, root.path() + "/temp");
        spine->SetPageDefinitions(std::move(definitions));
        return spine;
    }
    // Reads the cipher state of the file at that path, independent of what any page definition
    // records about it.
    PageCipherState State(const std::string& relative) {
        return GetPageCipherState(library + "/" + relative);
    }

    test::TempDir root;
    test::RecordingUserInterface ui;
    std::string library;
    std::map<std::string, std::string> original;
};

TEST_F(SpineEncryption, EncipheredThenDecipheredIsByteIdentical) {
    auto spine = Open("marsh.ezs");
    // EncryptSpine returns a list of problems, where empty means success. The argument false
    // selects enciphering; the later calls pass true to decipher.
    EXPECT_TRUE(spine->EncryptSpine(false).empty());
    EXPECT_EQ(ui.progressTexts.front(), "Encrypting Spine...");
    EXPECT_EQ(ui.progressHidden, 1);
    for (const char* file : {"welcome.htm", "zones.htm", "glossary.htm", "owl.htm",
                             "images/birds/redshank.svg", "images/birds/zones.svg"})
        EXPECT_EQ(State(file), PageCipherState::Enciphered) << file;
    // Only pages and pictures are enciphered; the spine file itself stays plain.
    EXPECT_EQ(State("marsh.ezs"), PageCipherState::Plain);
    // Four leaves share zones.htm: it was enciphered once and deciphers to the original.
    EXPECT_EQ(spine->DoneList().size(), 1u + 16u);  // the empty first entry and 16 pages

    // Opening the definition afresh from disk shows that the pass saved both flags.
    // ActualAssocPage then yields a deciphered copy, and the picture's deciphered copy appears
    // under the temp folder.
    ezcObject redshank;
    redshank.SetLibraryFolder(library);
    redshank.SetTempFolder(root.path() + "/temp");
    redshank.OpenFromFile(library + "/redshank.ezc");
    EXPECT_TRUE(redshank.assocEncrypted);
    EXPECT_TRUE(redshank.RequiredFiles.item("images/birds/redshank.svg")->Encrypted);
    std::string shown = redshank.ActualAssocPage();
    EXPECT_EQ(test::ReadFile(shown), original["redshank.htm"]);
    EXPECT_EQ(test::ReadFile(root.path() + "/temp/images/birds/redshank.svg"),
              original["images/birds/redshank.svg"]);

    // Running the pass again changes nothing; deciphering restores every byte.
    auto again = Open("marsh.ezs");
    // A second encipher pass must report no problem, even though every file is already enciphered.
    EXPECT_TRUE(again->EncryptSpine(false).empty());
    // This third spine deciphers. Only now must the whole library, including spine and
    // definitions, equal the snapshot.
    auto back = Open("marsh.ezs");
    EXPECT_TRUE(back->EncryptSpine(true).empty());
    EXPECT_EQ(Snapshot(library), original);
}

// Stands for the process being killed: nothing in the pass catches it.
struct Killed {};

// Page definitions whose pass is killed on the given step of the given page: "page" before the
// page itself is enciphered (its pictures already are), "save" after it is enciphered but before
// its definition records it.
class KilledOnPage : public ezSpinePageDefinitions {
  public:
    // left_ counts calls of the chosen step across every definition this wrapper opens. Page 3
    // therefore means the third such call in the pass.
    KilledOnPage(std::shared_ptr<ezSpinePageDefinitions> inner, std::string step, int page)
        : inner_(std::move(inner)), step_(std::move(step)), left_(page) {}
    // Wraps each opened definition so that two of its hooks can throw. A null result from the
    // inner definitions is passed back unwrapped.
    std::unique_ptr<ezSpinePageDefinition> Open(const std::string& path) override {
        auto definition = inner_->Open(path);
        if (!definition) return definition;
        return std::make_unique<Definition>(std::move(definition), *this);
    }

  private:
    // Forwards every member to the wrapped definition except SetAssocEncrypted and Save. Those two
    // decrement the owner's shared counter only when the owner's step matches.
    class Definition : public ezSpinePageDefinition {
      public:
        Definition(std::unique_ptr<ezSpinePageDefinition> inner, KilledOnPage& owner)
            : inner_(std::move(inner)), owner_(owner) {}
        std::string AssocPagePath() const override { return inner_->AssocPagePath(); }
        std::string AssocRelativePath() const override { return inner_->AssocRelativePath(); }
        std::vector<std::string> EncipheredRequiredFiles() const override {
            return inner_->EncipheredRequiredFiles();
        }
        void AddRequiredFile(const std::string& name, const std::string& type,
                             bool encrypted) override {
            inner_->AddRequiredFile(name, type, encrypted);
        }
        void SetRequiredFileEncrypted(const std::string& name, bool encrypted) override {
            inner_->SetRequiredFileEncrypted(name, encrypted);
        }
        void SetAssocEncrypted(bool encrypted) override {
            // Throwing before the forward leaves this definition's page flag unchanged. A
            // decrement that does not reach zero forwards as usual.
            if (owner_.step_ == "page" && --owner_.left_ == 0) throw Killed{};
            inner_->SetAssocEncrypted(encrypted);
        }
        void Save() override {
            // Throwing before the inner Save leaves the file enciphered on disk while the saved
            // definition still calls it plain.
            if (owner_.step_ == "save" && --owner_.left_ == 0) throw Killed{};
            inner_->Save();
        }

      private:
        std::unique_ptr<ezSpinePageDefinition> inner_;
        KilledOnPage& owner_;
    };

    std::shared_ptr<ezSpinePageDefinitions> inner_;
    std::string step_;
    int left_;
};

// A run killed part way leaves files enciphered that no page definition records; a second run
// either finishes it or, deciphering, restores every byte. Each file's header decides.
TEST_F(SpineEncryption, AnInterruptedRunIsFinishedOrUndone) {
    struct Case {
        const char* step;
        int page;
        bool finish;  // run the encipher pass again, else the decipher pass
    };
    // Three cases undo by deciphering and two finish by enciphering again. Both steps are covered,
    // at early and later pages.
    const std::vector<Case> cases = {
        {"page", 3, false}, {"save", 3, false}, {"save", 9, false},
        {"page", 1, true},  {"save", 5, true},
    };
    // The record of the run, kept beside the spine. It must exist after a kill and be gone after
    // any completed pass.
    const std::string journal = library + "/.marsh.ezs.cipher-run";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.page));
        CopyDemo();
        auto killed = Open("marsh.ezs",
                           std::make_shared<KilledOnPage>(std::make_shared<ezcSpinePageDefinitions>(
                                                              library, root.path() + "/temp"),
                                                          c.step, c.page));
        // Killed escapes EncryptSpine, so the library is left partly enciphered.
        EXPECT_THROW(killed->EncryptSpine(false), Killed);
        EXPECT_TRUE(FileExists(journal));
        // Proves the kill came after at least one file changed, so the second run has real work to
        // do.
        EXPECT_NE(Snapshot(library), original);

        if (c.finish) {
            // Finishing must also bring redshank.htm to Enciphered and make its definition say so,
            // even if the killed run never recorded it.
            EXPECT_TRUE(Open("marsh.ezs")->EncryptSpine(false).empty());
            EXPECT_FALSE(FileExists(journal));
            for (const char* file : {"welcome.htm", "zones.htm", "owl.htm", "redshank.htm",
                                     "images/birds/redshank.svg", "images/birds/zones.svg"})
                EXPECT_EQ(State(file), PageCipherState::Enciphered) << file;
            ezcObject redshank;
            redshank.SetLibraryFolder(library);
            redshank.SetTempFolder(root.path() + "/temp");
            redshank.OpenFromFile(library + "/redshank.ezc");
            EXPECT_TRUE(redshank.assocEncrypted);
            EXPECT_TRUE(redshank.RequiredFiles.item("images/birds/redshank.svg")->Encrypted);
        }
        // Whether or not the pass was finished, deciphering must remove the record and restore
        // every byte.
        EXPECT_TRUE(Open("marsh.ezs")->EncryptSpine(true).empty());
        EXPECT_FALSE(FileExists(journal));
        EXPECT_EQ(Snapshot(library), original);
    }
}

// Pages and pictures enciphered by hand, with definitions that say they are plain: deciphering
// goes by each file's header and restores them.
TEST_F(SpineEncryption, DecipheringGoesByTheFilesThemselves) {
    // Enciphers these files behind the definitions' back, so the definitions still call them
    // plain.
    for (const char* file : {"owl.htm", "zones.htm", "images/birds/redshank.svg"})
        Encipher(library + "/" + file);
    EXPECT_TRUE(Open("marsh.ezs")->EncryptSpine(true).empty());
    EXPECT_EQ(Snapshot(library), original);
}

TEST_F(SpineEncryption, TheCompanionSpineOfTheDemoIsEnciphered) {
    // The demo ships this companion spine already enciphered. After deciphering, a known phrase
    // must be readable in the page.
    EXPECT_EQ(State("tides/winter.htm"), PageCipherState::Enciphered);
    EXPECT_EQ(State("tides/images/tide.svg"), PageCipherState::Enciphered);
    auto spine = Open("tides.ezs");
    EXPECT_TRUE(spine->Encrypted());
    EXPECT_TRUE(spine->EncryptSpine(true).empty());
    EXPECT_EQ(State("tides/winter.htm"), PageCipherState::Plain);
    EXPECT_NE(test::ReadFile(library + "/tides/winter.htm").find("Winter flocks"),
              std::string::npos);
}

TEST_F(SpineEncryption, AnotherKeyIsRefusedAndNothingChanges) {
    ReaderSettings& settings = ReaderSettings::Instance();
    settings.Set("Cipher", "KeyText", "not the key");
    auto spine = Open("tides.ezs");
    auto problems = spine->EncryptSpine(true);
    // The key setting is restored before the assertion below. ASSERT_FALSE returns early on
    // failure and would otherwise leave the wrong key in the shared settings for later tests.
    settings.Set("Cipher", "KeyText", "qwzpa");
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("another key"), std::string::npos) << problems.front();
    // A refused key must leave every file untouched, with nothing partly deciphered.
    EXPECT_EQ(Snapshot(library), original);
}

TEST_F(SpineEncryption, SettingAllPagesTouchesPagesOnly) {
    auto spine = Open("marsh.ezs");
    EXPECT_TRUE(spine->SetAllPagesEncrypted(false).empty());
    // Only the page files change; the picture used by zones.htm stays plain.
    EXPECT_EQ(State("zones.htm"), PageCipherState::Enciphered);
    EXPECT_EQ(State("images/birds/zones.svg"), PageCipherState::Plain);
    EXPECT_TRUE(spine->SetAllPagesEncrypted(true).empty());
    EXPECT_EQ(Snapshot(library), original);
}

TEST_F(SpineEncryption, DeletingALeafDeletesItsPageOnlyWhenNoOtherLeafUsesIt) {
    auto spine = Open("marsh.ezs");
    auto marsh = spine->Branches().item("10");
    // Both the definition and page survive because another leaf still uses them, and leaf 14 then
    // has array index 3.
    marsh->Leaves().Delete(12, true, false);  // "Upper marsh" shares zones.ezc
    EXPECT_TRUE(FileExists(library + "/zones.ezc"));
    EXPECT_TRUE(FileExists(library + "/zones.htm"));
    EXPECT_EQ(marsh->Leaves().item("14")->ArrayIndex(), 3);

    auto creeks = marsh->ChildBranches().item("15");
    // Leaf 16 is the only user of creeks.ezc, so both the definition and its page go, and the
    // branch is left with no leaves.
    creeks->Leaves().Delete(16, true, false);
    EXPECT_FALSE(FileExists(library + "/creeks.ezc"));
    EXPECT_FALSE(FileExists(library + "/creeks.htm"));
    EXPECT_EQ(creeks->Leaves().Count(), 0);
    EXPECT_NE(
        std::find(ui.progressTexts.begin(), ui.progressTexts.end(), "Delete Associated pages..."),
        ui.progressTexts.end());
}

}  // namespace
}  // namespace folia
