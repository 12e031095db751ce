/*
 * Serves the files of a publication over HTTP and reads them for other code, opening each one only
 * through OpenServedFile. That function refuses private extensions and any path whose resolved
 * location leaves the library folder. PublicationFile stats the opened descriptor and builds an
 * ETag from its inode, size and modification time. It then answers 304 on a matching validator,
 * sends enciphered pages deciphered, or serves one byte range, a gzip copy kept in a process-wide
 * cache, or the whole file. Every later read goes through that same descriptor and never looks the
 * name up again.
 */
#include "serve/publication_files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "serve/compressed_cache.h"
#include "spine/page_cipher.h"
#include "support/files.h"
#include "support/publication_path.h"
#include "support/text.h"
#include "support/unique_fd.h"

namespace folia::serve {
namespace {

// Files of a publication that the reader uses itself and a browser never needs.
bool IsPrivateFile(const std::string& name) {
    // Checked against the lower-cased extension, so these are refused in any letter case.
    static const char* const kPrivate[] = {"ezp", "ezs", "ezh",    "ezg", "tbx",
                                           "ezc", "mdb", "sqlite", "db"};
    const std::string ext = ToLowerAscii(GetFileExtension(name));
    return std::any_of(std::begin(kPrivate), std::end(kPrivate),
                       [&](const char* p) { return ext == p; });
}

// Compressed pages of every publication, 64 MB at most.
CompressedCache& Compressed() {
    // A function-local static built on first use and shared by every publication and request
    // thread; keys carry the real path, so entries of different publications do not collide.
    static CompressedCache cache(64u << 20);
    return cache;
}

// Opens a file of the publication under the confinement rule; -1 when it is not served.
int OpenServedFile(const std::string& libraryFolder, const std::string& relative,
                   std::string& realPath) {
    // An empty path, an embedded NUL (which would cut the name short at the C layer) or a private
    // file is refused before the file system is touched.
    if (relative.empty() || relative.find('\0') != std::string::npos || IsPrivateFile(relative))
        return -1;
    // Publications were written on file systems that ignore letter case.
    const std::string asked = FindCaseInsensitive(JoinPath(libraryFolder, relative));
    // The resolved path, with links and .. segments followed, is what gets opened and handed back,
    // not the asked one; it is nothing when it leaves libraryFolder.
    const auto real = RealPathInside(asked, {libraryFolder});
    if (!real) return -1;
    realPath = *real;
    return OpenRealFileForReading(*real);
}

// Whether bytes start as a page stored enciphered does.
bool IsEnciphered(std::string_view bytes) {
    // A shorter input compares only its own length and so never matches.
    return bytes.substr(0, 8) == "FoliaEnc";
}

// The path that opens the very file a descriptor holds (not the name it was found by).
std::string DescriptorPath(int fd) {
    // Opening this Linux procfs path reopens the descriptor's own file, so a name changed after
    // the confinement check cannot change what is deciphered.
    return "/proc/self/fd/" + std::to_string(fd);
}

// UTC in the fixed HTTP date form; the same text is compared byte for byte with If-Range below.
std::string HttpDate(time_t t) {
    char buf[64];
    struct tm tm {};
    gmtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

std::optional<time_t> ParseHttpDate(const std::string& text) {
    struct tm tm {};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end) return std::nullopt;
    // timegm reads the fields as UTC to match the GMT suffix; text that does not fit the format
    // gives nothing, and If-Modified-Since is then ignored.
    return timegm(&tm);
}

// Reads count bytes at offset; false on a read error.
bool ReadAt(int fd, std::string& out, off_t offset, size_t count) {
    // pread leaves the descriptor's file offset alone, so reads at different offsets cannot
    // disturb one another.
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, out.data() + done, count - done, offset + static_cast<off_t>(done));
        // An interrupted read is retried; end of file before count bytes (n == 0) is a failure,
        // like any other error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

struct ByteRange {
    uint64_t first = 0;
    uint64_t last = 0;
};

// One range of "bytes=a-b", "bytes=a-" or "bytes=-n"; nothing when absent or not one range;
// first > last marks a range that cannot be satisfied.
std::optional<ByteRange> ParseRange(std::string_view header, uint64_t size) {
    if (header.substr(0, 6) != "bytes=") return std::nullopt;
    header.remove_prefix(6);
    if (header.find(',') != std::string_view::npos) return std::nullopt;
    const size_t dash = header.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view s) -> std::optional<uint64_t> {
        // More than 19 digits is refused, so v * 10 cannot overflow 64 bits; 19 nines still fit.
        if (s.empty() || s.size() > 19) return std::nullopt;
        uint64_t v = 0;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        return v;
    };
    const auto a = number(header.substr(0, dash));
    const auto b = number(header.substr(dash + 1));
    // With size 1000: "bytes=-100" gives 900-999, "bytes=500-" gives 500-999, "bytes=500-2000" is
    // clipped to 500-999, "bytes=1000-" and "bytes=-0" give the unsatisfiable {1,0}, and
    // "bytes=5-3" gives nothing, so the whole file is sent.
    if (!a && !b) return std::nullopt;
    if (!a) {  // the last n bytes
        if (*b == 0) return ByteRange{1, 0};
        return ByteRange{size > *b ? size - *b : 0, size - 1};
    }
    // With a start present, any text after the dash must be a number; "bytes=5-x" is rejected
    // rather than read as open-ended.
    if (!b && !header.substr(dash + 1).empty()) return std::nullopt;
    if (*a >= size) return ByteRange{1, 0};
    uint64_t last = b ? std::min(*b, size - 1) : size - 1;
    if (b && *b < *a) return std::nullopt;
    return ByteRange{*a, last};
}

}  // namespace

std::optional<std::string> ReadPublicationFile(const std::string& libraryFolder,
                                               const std::string& relative, size_t byteLimit) {
    std::string realPath;
    UniqueFd fd(OpenServedFile(libraryFolder, relative, realPath));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return std::nullopt;
    // The size comes from the descriptor, so the limit applies to the very file that is read.
    if (static_cast<uint64_t>(st.st_size) > byteLimit) return std::nullopt;
    std::string bytes;
    if (!ReadAt(fd.get(), bytes, 0, static_cast<size_t>(st.st_size))) return std::nullopt;
    if (IsEnciphered(bytes)) {
        try {
            // A failure to decipher is reported as nothing, the same as a missing file.
            return ReadPlainContent(DescriptorPath(fd.get()));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return bytes;
}

StringReply PublicationPageReply(const Request& req, std::string page) {
    StringReply reply = MakeReply(req, http::status::ok, "text/html", std::move(page));
    // The same policy as files sent by PublicationFile; no-cache makes a browser ask again before
    // it reuses the page.
    reply.set("Content-Security-Policy", kPublicationPolicy);
    reply.set(http::field::cache_control, "no-cache");
    return reply;
}

std::string ContentTypeOf(const std::string& name) {
    static const std::unordered_map<std::string, std::string> kTypes = {
        {"htm", "text/html"},       {"html", "text/html"},        {"css", "text/css"},
        {"js", "text/javascript"},  {"txt", "text/plain"},        {"xml", "text/xml"},
        {"xsl", "text/xml"},        {"json", "application/json"}, {"svg", "image/svg+xml"},
        {"png", "image/png"},       {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},       {"bmp", "image/bmp"},         {"webp", "image/webp"},
        {"ico", "image/x-icon"},    {"mp3", "audio/mpeg"},        {"ogg", "audio/ogg"},
        {"oga", "audio/ogg"},       {"wav", "audio/wav"},         {"mp4", "video/mp4"},
        {"webm", "video/webm"},     {"mpg", "video/mpeg"},        {"mpeg", "video/mpeg"},
        {"pdf", "application/pdf"}, {"woff", "font/woff"},        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
    };
    auto it = kTypes.find(ToLowerAscii(GetFileExtension(name)));
    // The lookup uses the lower-cased extension, so "PAGE.HTM" is text/html.
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

bool IsCompressible(const std::string& contentType) {
    return StartsWith(contentType, "text/") || contentType == "application/json" ||
           contentType == "image/svg+xml";
}

std::string Gzip(std::string_view bytes) {
    z_stream z{};
    // Level 6; windowBits 15 + 16 makes zlib write a gzip header and trailer rather than a bare
    // zlib stream. Failure to initialise gives an empty string.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound plus some slack lets a single Z_FINISH call finish the whole stream; any result
    // other than Z_STREAM_END gives an empty string.
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

Reply PublicationFile(const Request& req, const std::string& libraryFolder,
                      const std::string& relative) {
    // Every refusal, whether outside the folder, private or missing, gets this same 404.
    auto notFound = [&] {
        return MessagePage(req, http::status::not_found, "Not found",
                           "This publication has no file " + relative + ".");
    };
    std::string realPath;
    UniqueFd fd(OpenServedFile(libraryFolder, relative, realPath));
    if (fd.get() < 0) return notFound();
    const std::optional<std::string> real = realPath;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return notFound();
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const std::string type = ContentTypeOf(*real);
    // For inode 42, size 1000 and an mtime of 7 s 25 ns the tag is "42-1000-7.25" in quotes, and
    // the gzip variant below is "42-1000-7.25-gz".
    const std::string tag = "\"" + std::to_string(st.st_ino) + "-" + std::to_string(size) + "-" +
                            std::to_string(st.st_mtim.tv_sec) + "." +
                            std::to_string(st.st_mtim.tv_nsec) + "\"";
    const std::string gzipTag = tag.substr(0, tag.size() - 1) + "-gz\"";
    const std::string modified = HttpDate(st.st_mtim.tv_sec);

    auto headers = [&](auto& reply) {
        reply.set(http::field::server, "folia-serve");
        reply.set(http::field::content_type, type);
        reply.set(http::field::etag, tag);
        reply.set(http::field::last_modified, modified);
        reply.set(http::field::cache_control, "no-cache");
        reply.set(http::field::accept_ranges, "bytes");
        reply.set("Content-Security-Policy", kPublicationPolicy);
        reply.set("X-Content-Type-Options", "nosniff");
        reply.keep_alive(req.keep_alive());
    };

    // Validators: If-None-Match wins over If-Modified-Since.
    const auto noneMatch = req[http::field::if_none_match];
    bool notModified = false;
    if (!noneMatch.empty()) {
        // The header may list several tags or carry a W/ prefix, so either tag is looked for as a
        // substring; "*" matches any file that exists.
        notModified = noneMatch == "*" || noneMatch.find(tag) != std::string_view::npos ||
                      noneMatch.find(gzipTag) != std::string_view::npos;
    } else if (auto since = ParseHttpDate(std::string(req[http::field::if_modified_since]))) {
        // Only whole seconds are compared, so a change within the same second as the given date
        // still counts as unmodified.
        notModified = st.st_mtim.tv_sec <= *since;
    }
    if (notModified) {
        StringReply reply{http::status::not_modified, req.version()};
        headers(reply);
        // A 304 has no body, so it keeps the validators but drops the content type.
        reply.erase(http::field::content_type);
        return reply;
    }

    // A page stored enciphered is sent deciphered, read through the descriptor already checked.
    std::string magic;
    // Only the first eight bytes are read for the test; a shorter file is read whole and cannot
    // match.
    if (ReadAt(fd.get(), magic, 0, std::min<uint64_t>(size, 8)) && IsEnciphered(magic)) {
        std::string plain;
        try {
            plain = ReadPlainContent(DescriptorPath(fd.get()));
        } catch (const std::exception&) {
            return MessagePage(req, http::status::not_found, "Not found",
                               "The page " + relative + " cannot be deciphered on this server.");
        }
        StringReply reply{http::status::ok, req.version()};
        headers(reply);
        // The deciphered page is built in memory and sent whole, so ranges are not offered; here
        // gzip has no size bounds and no cache.
        reply.erase(http::field::accept_ranges);
        if (IsCompressible(type) &&
            req[http::field::accept_encoding].find("gzip") != std::string_view::npos) {
            reply.set(http::field::etag, gzipTag);
            reply.set(http::field::content_encoding, "gzip");
            reply.set(http::field::vary, "Accept-Encoding");
            plain = Gzip(plain);
        }
        reply.body() = std::move(plain);
        reply.prepare_payload();
        return reply;
    }

    const auto rangeHeader = req[http::field::range];
    const auto ifRange = req[http::field::if_range];
    // If-Range must equal the current ETag or Last-Modified text exactly; otherwise the range is
    // ignored and the whole file is sent with 200.
    if (!rangeHeader.empty() && (ifRange.empty() || ifRange == tag || ifRange == modified)) {
        if (auto range = ParseRange(rangeHeader, size)) {
            if (range->first > range->last) {
                StringReply reply = MakeReply(req, http::status::range_not_satisfiable,
                                              "text/plain; charset=utf-8", "");
                reply.set(http::field::content_range, "bytes */" + std::to_string(size));
                return reply;
            }
            // A long range is sent in parts of at most 8 MB; the client asks for the rest.
            constexpr uint64_t kMaxPart = 8u << 20;
            // For a 20 MB file asked as "bytes=0-", count is 8388608 and Content-Range reads
            // "bytes 0-8388607/20971520".
            const uint64_t count = std::min(range->last - range->first + 1, kMaxPart);
            StringReply reply{http::status::partial_content, req.version()};
            headers(reply);
            // HEAD gets the part's headers and length without reading it.
            if (req.method() != http::verb::head &&
                !ReadAt(fd.get(), reply.body(), static_cast<off_t>(range->first), count))
                return notFound();
            reply.set(http::field::content_range, "bytes " + std::to_string(range->first) + "-" +
                                                      std::to_string(range->first + count - 1) +
                                                      "/" + std::to_string(size));
            reply.content_length(count);
            return reply;
        }
    }

    // Only text-like files of 257 bytes up to 16 MB are compressed, and only when Accept-Encoding
    // mentions gzip.
    const bool gzip = IsCompressible(type) && size <= (16u << 20) && size > 256 &&
                      req[http::field::accept_encoding].find("gzip") != std::string_view::npos;
    if (gzip) {
        // The gzip ETag changes with inode, size or mtime, so an edited file misses the cache and
        // does not get the old compressed bytes.
        const std::string key = *real + "\n" + gzipTag;
        auto zipped = Compressed().Find(key);
        if (!zipped) {
            std::string bytes;
            if (!ReadAt(fd.get(), bytes, 0, size)) return notFound();
            zipped = std::make_shared<const std::string>(Gzip(bytes));
            Compressed().Put(key, zipped);
        }
        StringReply reply{http::status::ok, req.version()};
        headers(reply);
        reply.set(http::field::etag, gzipTag);
        reply.set(http::field::content_encoding, "gzip");
        reply.set(http::field::vary, "Accept-Encoding");
        reply.body() = *zipped;
        reply.prepare_payload();
        return reply;
    }
    if (req.method() == http::verb::head) {
        StringReply reply{http::status::ok, req.version()};
        headers(reply);
        reply.content_length(size);
        return reply;
    }
    FileReply reply{http::status::ok, req.version()};
    headers(reply);
    // Set even on the plain reply because the same URL is sent gzipped to clients that ask for it.
    if (IsCompressible(type)) reply.set(http::field::vary, "Accept-Encoding");
    boost::beast::error_code ec;
    http::file_body::value_type body;
    boost::beast::file_posix file;
    // release hands the descriptor to Beast's file, so UniqueFd no longer closes it, and the body
    // streams from the very file checked at open.
    file.native_handle(fd.release());
    body.reset(std::move(file), ec);
    if (ec) return notFound();
    reply.body() = std::move(body);
    reply.prepare_payload();
    return reply;
}

}  // namespace folia::serve
