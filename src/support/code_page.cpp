/*
 * Converts publication text between the project's single-byte code page and UTF-8 through iconv,
 * and holds the code page in force for the process behind a mutex. CodePageToUtf8 and
 * Utf8ToCodePage return pure ASCII untouched and otherwise call Convert, which puts a replacement
 * in for what cannot be mapped. PageTextToUtf8 first asks IsValidUtf8 whether the bytes need
 * converting at all.
 */
#include "support/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace folia {
namespace {

std::mutex gCodePageMutex;
std::string gCodePage = kDefaultCodePage;

// Converts with iconv; an input byte sequence with no mapping is replaced and skipped.
std::string Convert(const std::string& input, const std::string& from, const std::string& to,
                    const std::string& replacement, size_t skipOnError) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    // When iconv does not know one of the two names, the input comes back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return input;
    std::string out;
    out.reserve(input.size() + input.size() / 4);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[4096];
    // Output is gathered through a 4 KiB buffer. E2BIG only means the buffer filled, so after
    // appending what was converted, the loop goes round again.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            out += replacement;
            size_t skip = skipOnError;
            if (skipOnError == 0) {  // skip one UTF-8 character
                unsigned char c = static_cast<unsigned char>(*in);
                // A lead byte of 0xC3 gives 2 and 0xE2 gives 3. The skip is then clamped so that a
                // cut-off character at the end cannot run past the input.
                skip = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            }
            if (skip > inLeft) skip = inLeft;
            in += skip;
            inLeft -= skip;
        }
    }
    // Returns the descriptor to its initial state before it is closed.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return out;
}

}  // namespace

const std::string& ProjectCodePage() {
    std::lock_guard lock(gCodePageMutex);
    return gCodePage;
}

void SetProjectCodePage(const std::string& name) {
    std::lock_guard lock(gCodePageMutex);
    gCodePage = name;
}

bool IsValidUtf8(const std::string& bytes) {
    size_t i = 0, n = bytes.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // Lone continuation bytes 0x80 to 0xBF, and lead bytes from 0xF8 up, end here.
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // E2 82 AC builds 0x02, then 0x82, then 0x20AC, which is at least 0x800 and so passes. C0
        // 80 decodes to 0, which is below 0x80, and is rejected as overlong; surrogate halves and
        // values above 0x10FFFF fail too.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string CodePageToUtf8(const std::string& bytes, const std::string& codePage) {
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return bytes;
    // In a single-byte code page each unmapped byte is one character, so exactly one byte is
    // skipped for each U+FFFD.
    return Convert(bytes, codePage, "UTF-8", "\xEF\xBF\xBD", 1);
}

std::string Utf8ToCodePage(const std::string& utf8, const std::string& codePage) {
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return utf8;
    // A skip of 0 makes Convert step over a whole UTF-8 character for each "?".
    return Convert(utf8, "UTF-8", codePage, "?", 0);
}

std::string PageTextToUtf8(const std::string& bytes) {
    // The default code page argument is read from ProjectCodePage at the time of each call.
    return IsValidUtf8(bytes) ? bytes : CodePageToUtf8(bytes);
}

}  // namespace folia
