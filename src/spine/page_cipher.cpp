/*
 * Enciphers, deciphers and reads page files with libsodium's XChaCha20-Poly1305 secret stream,
 * under a key derived by Argon2id from a key text and a number. An enciphered file is a header
 * (magic, version byte, a 16-byte key check, the stream header) followed by sealed chunks of up to
 * 64 KiB, the last one tagged final. Encipher and Decipher rewrite a file in place and the Copy
 * forms write elsewhere, both through a temporary file renamed over the target. ReadPlainContent
 * returns the text whether or not the file is enciphered, and the overloads without a key take it
 * from the reader settings.
 */
#include "spine/page_cipher.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "support/error.h"
#include "support/files.h"
#include "support/reader_settings.h"
#include "support/unique_fd.h"

namespace folia {

namespace {

constexpr char kMagic[8] = {'F', 'o', 'l', 'i', 'a', 'E', 'n', 'c'};
constexpr unsigned char kVersion = 1;
constexpr size_t kCheckBytes = 16;
// Magic, version byte and key check: 8 + 1 + 16 = 25 bytes, bound as associated data to the first
// chunk.
constexpr size_t kPrefixBytes = sizeof kMagic + 1 + kCheckBytes;
// The full header adds the stream header that init_push writes and init_pull reads back.
constexpr size_t kHeaderBytes = kPrefixBytes + crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr size_t kChunk = 64 * 1024;
// A sealed chunk is its plaintext plus the stream's authentication bytes, so a whole 64 KiB chunk
// reads back as exactly kSealedChunk bytes.
constexpr size_t kSealedChunk = kChunk + crypto_secretstream_xchacha20poly1305_ABYTES;

using Key = std::array<unsigned char, crypto_secretstream_xchacha20poly1305_KEYBYTES>;

// The stream key plus a check value made with it; the check lets a header tell this key from
// another without deciphering anything.
struct DerivedKey {
    Key key;
    std::array<unsigned char, kCheckBytes> check;
};

// Argon2id is deliberately slow, so each key text and number is derived once per process.
const DerivedKey& Derive(const PageCipherKey& source) {
    // The lock is held across the slow derivation as well as the lookup, so threads asking for the
    // same key text and number derive it only once.
    static std::mutex mutex;
    static std::map<std::pair<std::string, int32_t>, DerivedKey> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto id = std::make_pair(source.keyText, source.number);
    auto it = cache.find(id);
    // References into a std::map stay valid after later insertions, so callers can keep the
    // returned reference after the lock is released.
    if (it != cache.end()) return it->second;
    // Each path in this file that uses libsodium calls Derive first, so initialisation happens
    // before any other libsodium call; a cache hit implies an earlier successful init.
    if (sodium_init() < 0) throw Error("The cipher library cannot be initialised");

    // The salt depends only on the number, hashed to crypto_pwhash_SALTBYTES, so the same key text
    // with another number gives another key.
    std::string saltText = "folia page cipher " + std::to_string(source.number);
    unsigned char salt[crypto_pwhash_SALTBYTES];
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char*>(saltText.data()),
                       saltText.size(), nullptr, 0);
    DerivedKey derived{};
    // The interactive limits bound the time and memory of one derivation.
    if (crypto_pwhash(derived.key.data(), derived.key.size(), source.keyText.data(),
                      source.keyText.size(), salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Error("The cipher key cannot be derived (out of memory)");
    // The check is a keyed hash of a fixed text under the derived key; sizeof minus one leaves out
    // the terminating NUL.
    static const char kCheckText[] = "folia page cipher key check";
    crypto_generichash(derived.check.data(), derived.check.size(),
                       reinterpret_cast<const unsigned char*>(kCheckText), sizeof kCheckText - 1,
                       derived.key.data(), derived.key.size());
    return cache.emplace(id, derived).first->second;
}

// Chunk buffers, made once per thread: a pass over a publication reuses them for every file.
struct Buffers {
    // Each buffer holds a whole sealed chunk, the most either direction needs; enciphering uses
    // all three (current, lookahead, sealed), deciphering two.
    std::unique_ptr<unsigned char[]> a{new unsigned char[kSealedChunk]};
    std::unique_ptr<unsigned char[]> b{new unsigned char[kSealedChunk]};
    std::unique_ptr<unsigned char[]> c{new unsigned char[kSealedChunk]};
};
Buffers& ThreadBuffers() {
    // thread_local gives each thread its own buffers, so concurrent passes never share them; they
    // live until the thread ends.
    thread_local Buffers buffers;
    return buffers;
}

// Reads up to n bytes, fewer only at the end of the file.
size_t ReadFull(int fd, unsigned char* buffer, size_t n, const std::string& path) {
    // read may return fewer bytes than asked, so this loops; EINTR retries, and zero marks the end
    // of the file.
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, buffer + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw Error(path + ": cannot be read (" + std::strerror(errno) + ")");
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

// Loops until all n bytes are written, retrying on EINTR; any other error throws with the path.
void WriteFull(int fd, const unsigned char* buffer, size_t n, const std::string& path) {
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, buffer + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw Error(path + ": cannot be written (" + std::strerror(errno) + ")");
        }
        done += static_cast<size_t>(w);
    }
}

UniqueFd OpenSource(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file gets its own message; other failures carry the system error text.
        if (errno == ENOENT) throw Error(path + ": the file does not exist");
        throw Error(path + ": cannot be opened (" + std::strerror(errno) + ")");
    }
    return UniqueFd(fd);
}

// A temporary file beside target, renamed over it by Commit, removed otherwise.
class TempBeside {
  public:
    // The temporary file lies in the target's folder so that rename stays within one file system
    // and replaces the target in a single step.
    TempBeside(const std::string& target, mode_t mode) : target_(target) {
        std::string folder = GetParentFolder(target);
        path_ = JoinPath(folder.empty() ? "." : folder,
                         "." + GetFileName(target, true) + ".cipher-XXXXXX");
        // mkstemp replaces the six X characters in place, so path_ holds the real name afterwards.
        int fd = ::mkstemp(path_.data());
        if (fd < 0)
            throw Error(target + ": no temporary file can be made beside it (" +
                        std::strerror(errno) + ")");
        fd_ = fd;
        ::fchmod(fd_, mode);
    }
    // Runs whenever something throws before Commit: closes the descriptor and removes the
    // temporary file, leaving the target as it was.
    ~TempBeside() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    // The rename is what keeps a run that is cut short from leaving half a file; the data is
    // not forced to the disk first (one flush per page would make a pass over a publication
    // many times slower).
    void Commit() {
        // close can report a delayed write failure, so it is checked before the rename; fd_ is
        // cleared either way so the destructor does not close it again.
        if (::close(fd_) != 0) {
            fd_ = -1;
            throw Error(target_ + ": cannot be written (" + std::strerror(errno) + ")");
        }
        fd_ = -1;
        if (::rename(path_.c_str(), target_.c_str()) != 0)
            throw Error(target_ + ": cannot be replaced (" + std::strerror(errno) + ")");
        // Set only after the rename succeeds; if the rename fails, the destructor removes the
        // temporary file.
        committed_ = true;
    }

  private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

// Takes the permission bits of the existing target, else those of the open source (as for a copy
// to a new file), else 0644; masking with 07777 drops the file-type bits.
mode_t ModeOf(int fd, const std::string& existingTarget) {
    struct stat st {};
    if (!existingTarget.empty() && ::stat(existingTarget.c_str(), &st) == 0)
        return st.st_mode & 07777;
    if (::fstat(fd, &st) == 0) return st.st_mode & 07777;
    return 0644;
}

// True when the first n bytes of a file are a whole cipher header. Anything else is a plain file,
// told without the key (whose derivation is slow by design).
bool HasCipherHeader(const unsigned char* header, size_t n) {
    // Checks only length, magic and version; a file shorter than the header, an empty one for
    // instance, counts as plain.
    return n >= kHeaderBytes && std::memcmp(header, kMagic, sizeof kMagic) == 0 &&
           header[sizeof kMagic] == kVersion;
}

PageCipherState StateOfHeader(const unsigned char* header, size_t n, const DerivedKey& key) {
    if (!HasCipherHeader(header, n)) return PageCipherState::Plain;
    // sodium_memcmp takes the same time wherever the bytes differ.
    if (sodium_memcmp(header + sizeof kMagic + 1, key.check.data(), kCheckBytes) != 0)
        return PageCipherState::OtherKey;
    return PageCipherState::Enciphered;
}

void EncipherStream(const std::string& source, const std::string& target,
                    const PageCipherKey& keySource) {
    const DerivedKey& key = Derive(keySource);
    UniqueFd in = OpenSource(source);
    {
        unsigned char head[kHeaderBytes];
        size_t n = ReadFull(in.get(), head, sizeof head, source);
        // Only a file already enciphered with this key is refused; a header showing another key is
        // treated as data and enciphered over.
        if (StateOfHeader(head, n, key) == PageCipherState::Enciphered)
            throw Error(source + ": the file is already enciphered");
        // Rewinds so the bytes just examined are enciphered too.
        if (::lseek(in.get(), 0, SEEK_SET) != 0)
            throw Error(source + ": cannot be read (" + std::strerror(errno) + ")");
    }
    TempBeside out(target, ModeOf(in.get(), target == source ? source : target));

    unsigned char header[kHeaderBytes];
    std::memcpy(header, kMagic, sizeof kMagic);
    header[sizeof kMagic] = kVersion;
    std::memcpy(header + sizeof kMagic + 1, key.check.data(), kCheckBytes);
    crypto_secretstream_xchacha20poly1305_state state;
    // init_push writes the stream header right after the prefix, completing the file header before
    // it is written.
    crypto_secretstream_xchacha20poly1305_init_push(&state, header + kPrefixBytes, key.key.data());
    WriteFull(out.fd(), header, sizeof header, target);

    Buffers& buffers = ThreadBuffers();
    unsigned char* current = buffers.a.get();
    unsigned char* next = buffers.b.get();
    unsigned char* sealed = buffers.c.get();
    // One chunk of lookahead tells the loop which chunk is last, so the final tag goes on the last
    // chunk of data. Example: a 150000-byte file seals chunks of 65536, 65536 and 18928 bytes, the
    // third final; a 131072-byte file seals two chunks, the second final; an empty file seals one
    // empty final chunk.
    size_t currentSize = ReadFull(in.get(), current, kChunk, source);
    bool first = true;
    while (true) {
        size_t nextSize = currentSize == kChunk ? ReadFull(in.get(), next, kChunk, source) : 0;
        bool last = currentSize < kChunk || nextSize == 0;
        unsigned long long sealedSize = 0;
        // The prefix is associated data of the first chunk only, so a changed magic, version or
        // check makes the first pull fail.
        crypto_secretstream_xchacha20poly1305_push(
            &state, sealed, &sealedSize, current, currentSize, first ? header : nullptr,
            first ? kPrefixBytes : 0, last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        WriteFull(out.fd(), sealed, static_cast<size_t>(sealedSize), target);
        first = false;
        if (last) break;
        std::swap(current, next);
        currentSize = nextSize;
    }
    // Wipes the stream state, which holds key material, before committing.
    sodium_memzero(&state, sizeof state);
    out.Commit();
}

// Pulls the enciphered content of an open file whose header has been read and checked, handing
// each deciphered chunk to sink(bytes, size).
template <typename Sink>
void PullStream(int in, const unsigned char* header, const DerivedKey& key,
                const std::string& source, Sink&& sink) {
    const std::string damaged = source + ": the enciphered file is damaged";
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header + kPrefixBytes,
                                                        key.key.data()) != 0)
        throw Error(damaged);
    Buffers& buffers = ThreadBuffers();
    unsigned char* sealed = buffers.a.get();
    unsigned char* plain = buffers.b.get();
    bool first = true;
    while (true) {
        // Reads one sealed chunk's worth; only the final chunk may come back shorter.
        size_t got = ReadFull(in, sealed, kSealedChunk, source);
        // Fewer bytes than the authentication overhead cannot be a chunk; this also catches a file
        // that ends right after its header.
        if (got < crypto_secretstream_xchacha20poly1305_ABYTES) throw Error(damaged);
        unsigned long long plainSize = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, plain, &plainSize, &tag, sealed, got,
                                                       first ? header : nullptr,
                                                       first ? kPrefixBytes : 0) != 0)
            throw Error(damaged);
        first = false;
        sink(plain, static_cast<size_t>(plainSize));
        // After the final tag any further byte means data was appended, so the file is rejected.
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            unsigned char extra;
            if (ReadFull(in, &extra, 1, source) != 0) throw Error(damaged);
            break;
        }
        if (got < kSealedChunk) throw Error(damaged);  // cut short before the final chunk
    }
    sodium_memzero(&state, sizeof state);
}

// Opens source and reads its header; throws unless it is enciphered with this key.
UniqueFd OpenEnciphered(const std::string& source, unsigned char (&header)[kHeaderBytes],
                        const DerivedKey& key) {
    UniqueFd in = OpenSource(source);
    size_t n = ReadFull(in.get(), header, sizeof header, source);
    switch (StateOfHeader(header, n, key)) {
        case PageCipherState::Plain:
            throw Error(source + ": the file is not enciphered");
        case PageCipherState::OtherKey:
            throw Error(source + ": the file was enciphered with another key");
        case PageCipherState::Enciphered:
            break;
    }
    return in;
}

void DecipherStream(const std::string& source, const std::string& target,
                    const PageCipherKey& keySource) {
    const DerivedKey& key = Derive(keySource);
    unsigned char header[kHeaderBytes];
    UniqueFd in = OpenEnciphered(source, header, key);
    TempBeside out(target, ModeOf(in.get(), target == source ? source : target));
    // Chunks go to the temporary file, so a damage error partway through leaves the target
    // untouched.
    PullStream(in.get(), header, key, source, [&](const unsigned char* bytes, size_t size) {
        WriteFull(out.fd(), bytes, size, target);
    });
    out.Commit();
}

}  // namespace

// Reads the key text and number from the Cipher section of the reader settings, using built-in
// defaults when they are absent.
PageCipherKey PageCipherKey::FromSettings() {
    const ReaderSettings& settings = ReaderSettings::Instance();
    PageCipherKey key;
    key.keyText = settings.Get("Cipher", "KeyText", "qwzpa");
    std::string number = settings.Get("Cipher", "KeyNumber", "75");
    try {
        // std::stol throws on text with no leading number but ignores anything after the digits,
        // so "12x" gives 12.
        key.number = static_cast<int32_t>(std::stol(number));
    } catch (...) {
        throw Error("The reader setting Cipher/KeyNumber is not a whole number");
    }
    return key;
}

PageCipherState GetPageCipherState(const std::string& path, const PageCipherKey& key) {
    UniqueFd in = OpenSource(path);
    unsigned char head[kHeaderBytes];
    size_t n = ReadFull(in.get(), head, sizeof head, path);
    // Plain files are recognised before Derive, so checking them costs no key derivation.
    if (!HasCipherHeader(head, n)) return PageCipherState::Plain;
    return StateOfHeader(head, n, Derive(key));
}

PageCipherState GetPageCipherState(const std::string& path) {
    return GetPageCipherState(path, PageCipherKey::FromSettings());
}

std::string ReadPlainContent(const std::string& path, const PageCipherKey& keySource) {
    UniqueFd in = OpenSource(path);
    unsigned char header[kHeaderBytes];
    size_t n = ReadFull(in.get(), header, sizeof header, path);
    // A plain file is read again in full by path, not through this descriptor.
    if (!HasCipherHeader(header, n)) return ffgetFileAsString(path);
    const DerivedKey& key = Derive(keySource);
    switch (StateOfHeader(header, n, key)) {
        case PageCipherState::OtherKey:
            throw Error(path + ": the file was enciphered with another key");
        // The header was checked above, so this case keeps the switch complete rather than being
        // reached.
        case PageCipherState::Plain:
            return ffgetFileAsString(path);
        case PageCipherState::Enciphered:
            break;
    }
    std::string text;
    // Each deciphered chunk is appended as it is pulled, so the text grows one chunk at a time.
    PullStream(in.get(), header, key, path, [&](const unsigned char* bytes, size_t size) {
        text.append(reinterpret_cast<const char*>(bytes), size);
    });
    return text;
}

std::string ReadPlainContent(const std::string& path) {
    return ReadPlainContent(path, PageCipherKey::FromSettings());
}

// The in-place forms give the same path as source and target, so the temporary file replaces the
// page itself.
void Encipher(const std::string& path, const PageCipherKey& key) {
    EncipherStream(path, path, key);
}
void Decipher(const std::string& path, const PageCipherKey& key) {
    DecipherStream(path, path, key);
}
void EncipherCopy(const std::string& source, const std::string& target, const PageCipherKey& key) {
    EncipherStream(source, target, key);
}
void DecipherCopy(const std::string& source, const std::string& target, const PageCipherKey& key) {
    DecipherStream(source, target, key);
}

void Encipher(const std::string& path) {
    Encipher(path, PageCipherKey::FromSettings());
}
void Decipher(const std::string& path) {
    Decipher(path, PageCipherKey::FromSettings());
}
void EncipherCopy(const std::string& source, const std::string& target) {
    EncipherCopy(source, target, PageCipherKey::FromSettings());
}
void DecipherCopy(const std::string& source, const std::string& target) {
    DecipherCopy(source, target, PageCipherKey::FromSettings());
}

}  // namespace folia
