#pragma once
// The page cipher: enciphers and deciphers whole files in place, in an authenticated format.
//
// An enciphered file is a 49-byte header (the 8 bytes "FoliaEnc", a format version byte, a
// 16-byte check value of the key, the 24-byte XChaCha20-Poly1305 secretstream header) followed
// by secretstream chunks of at most 64 KiB of text each, the last one tagged final. The key is
// derived (Argon2id) from the key text and number, which are reader settings ("Cipher" section,
// "KeyText" and "KeyNumber"); neither is ever logged.
//
// Every primitive writes a temporary file in the target's folder and renames it over the
// target, so an interrupted run never leaves half a file. A file that is not enciphered, was
// enciphered with another key, or is damaged is refused with folia::Error naming the file; the
// file is then left as it was.

#include <cstdint>
#include <string>

namespace folia {

enum class PageCipherState { Plain, Enciphered, OtherKey };

struct PageCipherKey {
    std::string keyText;
    int32_t number = 0;
    // The key text and number from the reader settings (defaults "qwzpa" and 75).
    static PageCipherKey FromSettings();
};

// What a file holds: plain content, content enciphered with this key, or with another one.
// Throws folia::Error when the file cannot be read.
PageCipherState GetPageCipherState(const std::string& path);
PageCipherState GetPageCipherState(const std::string& path, const PageCipherKey& key);

// The plain content of a file: as it is when it is not enciphered, deciphered in memory when it
// is enciphered with this key. Throws folia::Error for another key or a damaged file.
std::string ReadPlainContent(const std::string& path);
std::string ReadPlainContent(const std::string& path, const PageCipherKey& key);

void Encipher(const std::string& path);
void Decipher(const std::string& path);
void EncipherCopy(const std::string& source, const std::string& target);
void DecipherCopy(const std::string& source, const std::string& target);

// The same with an explicit key (tests, tools).
void Encipher(const std::string& path, const PageCipherKey& key);
void Decipher(const std::string& path, const PageCipherKey& key);
void EncipherCopy(const std::string& source, const std::string& target, const PageCipherKey& key);
void DecipherCopy(const std::string& source, const std::string& target, const PageCipherKey& key);

}  // namespace folia
