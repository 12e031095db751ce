// The page cipher: byte-exact round trips for any size, and refusals that leave files alone.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "common/test_support.h"
#include "spine/page_cipher.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// Seeds a Mersenne Twister with seed and keeps the low eight bits of each draw. The same size
// therefore always yields the same bytes, so a failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

// Every test here shares this key. The refusal cases change only its text or only its number, so
// either part alone must be enough for a refusal.
const PageCipherKey kKey{"qwzpa", 75};

TEST(PageCipher, RoundTripsFilesOfAnySize) {
    test::TempDir dir;
    const size_t chunk = 64 * 1024;
    // The sizes are placed around the 64 KiB chunk: empty, one byte, one short of a chunk, exactly
    // one chunk, one over, and three chunks plus 17. This covers empty input, exact boundaries and
    // a partial last chunk.
    for (size_t size : {size_t{0}, size_t{1}, chunk - 1, chunk, chunk + 1, 3 * chunk + 17}) {
        std::string original = RandomBytes(size, static_cast<unsigned>(size));
        std::string path = dir.Write("page.htm", original);
        EXPECT_EQ(GetPageCipherState(path, kKey), PageCipherState::Plain);
        Encipher(path, kKey);
        std::string enciphered = test::ReadFile(path);
        // rfind with start position 0 only matches at the front, so this checks that the
        // enciphered file begins with the marker.
        EXPECT_EQ(enciphered.rfind("FoliaEnc", 0), 0u) << size;
        // Only from 16 bytes on is the prefix long enough that finding it in the output means
        // plain text leaked rather than a chance match.
        if (size >= 16) {
            EXPECT_EQ(enciphered.find(original.substr(0, 16)), std::string::npos);
        }
        EXPECT_EQ(GetPageCipherState(path, kKey), PageCipherState::Enciphered);
        Decipher(path, kKey);
        EXPECT_EQ(test::ReadFile(path), original) << size;
    }
    // Enciphering and deciphering in place must leave no temporary or backup file beside the page.
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"page.htm"});
}

TEST(PageCipher, CopiesLeaveTheSourceAsItIs) {
    test::TempDir dir;
    std::string source = dir.Write("a.htm", "<html><body>Reed warbler</body></html>");
    std::string enciphered = dir / "b.htm";
    EncipherCopy(source, enciphered, kKey);
    EXPECT_EQ(GetPageCipherState(source, kKey), PageCipherState::Plain);
    std::string plain = dir / "c.htm";
    DecipherCopy(enciphered, plain, kKey);
    EXPECT_EQ(GetPageCipherState(enciphered, kKey), PageCipherState::Enciphered);
    EXPECT_EQ(test::ReadFile(plain), test::ReadFile(source));
}

TEST(PageCipher, RefusesWithoutChangingTheFile) {
    test::TempDir dir;
    const std::string original = RandomBytes(150000, 7);
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;  // applied to the enciphered bytes
        PageCipherKey key;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"other key", nullptr, PageCipherKey{"qwzpb", 75}, "another key"},
        {"other number", nullptr, PageCipherKey{"qwzpa", 76}, "another key"},
        {"flipped byte", [](std::string& b) { b[b.size() / 2] ^= 1; }, kKey, "damaged"},
        {"flipped header", [](std::string& b) { b[30] ^= 1; }, kKey, "damaged"},
        {"cut short", [](std::string& b) { b.resize(b.size() - 100); }, kKey, "damaged"},
        {"cut at a chunk", [](std::string& b) { b.resize(49 + 65536 + 17); }, kKey, "damaged"},
        {"extra bytes", [](std::string& b) { b += "tail"; }, kKey, "damaged"},
    };
    for (const auto& c : cases) {
        std::string path = dir.Write("page.htm", original);
        Encipher(path, kKey);
        // The damaged bytes go back under the same name, so later checks still see a single file
        // in the folder.
        if (c.damage) {
            std::string bytes = test::ReadFile(path);
            c.damage(bytes);
            dir.Write("page.htm", bytes);
        }
        // The snapshot is taken after the damage, so the comparison below checks only what the
        // refused Decipher might have changed.
        const std::string before = test::ReadFile(path);
        try {
            Decipher(path, c.key);
            ADD_FAILURE() << c.what << " was deciphered";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
            // Besides the reason, the error must name the file it refused.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.what;
        }
        EXPECT_EQ(test::ReadFile(path), before) << c.what;
        // The copy form must refuse the same input and must not leave even a partial target file
        // behind.
        EXPECT_THROW(DecipherCopy(path, dir / "copy.htm", c.key), Error) << c.what;
        EXPECT_FALSE(FileExists(dir / "copy.htm")) << c.what;
        EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"page.htm"}) << c.what;
    }

    std::string plain = dir.Write("plain.htm", "<p>not enciphered</p>");
    EXPECT_THROW(Decipher(plain, kKey), Error);
    EXPECT_EQ(test::ReadFile(plain), "<p>not enciphered</p>");
    // Once enciphered, the marker makes a second Encipher throw instead of wrapping the file
    // again.
    Encipher(plain, kKey);
    const std::string once = test::ReadFile(plain);
    EXPECT_THROW(Encipher(plain, kKey), Error);  // never enciphered twice
    EXPECT_EQ(test::ReadFile(plain), once);
    // A missing input file is an Error, not a silently created file.
    EXPECT_THROW(Encipher(dir / "missing.htm", kKey), Error);
}

TEST(PageCipher, KeyComesFromTheReaderSettings) {
    // The key read from the reader settings must equal kKey.
    PageCipherKey key = PageCipherKey::FromSettings();
    EXPECT_EQ(key.keyText, "qwzpa");
    EXPECT_EQ(key.number, 75);
}

}  // namespace
}  // namespace folia
