// folia-serve over real HTTP on the loopback: the library, the reading view, the publication's
// files under the confinement rule, caching and ranges, search, and staying up when the work
// queue is full.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <zlib.h>

#include <boost/asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "serve/http_session.h"
#include "serve/serve_harness.h"
#include "support/files.h"

namespace fs = std::filesystem;
namespace http = boost::beast::http;

namespace folia::serve {
namespace {

using test::ServeHarness;

// Inflates a whole gzip body in memory. windowBits 15 + 16 makes zlib expect a gzip wrapper. Each
// 16 KiB chunk of output is appended while inflate returns Z_OK, and the stream must end with
// Z_STREAM_END, so a truncated body fails the expectation.
std::string Gunzip(const std::string& bytes) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out;
    char buf[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    EXPECT_EQ(rc, Z_STREAM_END);
    return out;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(FoliaServe, HomeContentsAndReadingView) {
    ServeHarness server;
    auto home = server.Get("/");
    EXPECT_EQ(home.result(), http::status::ok);
    EXPECT_TRUE(Contains(home.body(), "<a href=\"/p/demo/\">Salt Marsh Birds</a>"));
    EXPECT_TRUE(Contains(home.body(), "A field guide to the birds of a coastal salt marsh"));
    // The home page's policy starts from allowing nothing, unlike the sandbox policy the
    // publication's own pages get.
    EXPECT_TRUE(Contains(std::string(home["Content-Security-Policy"]), "default-src 'none'"));

    // The same list as an OPDS catalog for other readers.
    auto opds = server.Get("/opds");
    EXPECT_EQ(opds.result(), http::status::ok);
    EXPECT_TRUE(Contains(opds.body(),
                         "<entry><id>urn:folia-serve:demo</id><title>Salt Marsh "
                         "Birds</title>"));
    EXPECT_TRUE(Contains(opds.body(), "type=\"text/html\" href=\"/p/demo/\"/>"));

    // The start page opens the spine's default leaf with the whole tree beside it.
    auto start = server.Get("/p/demo/");
    ASSERT_EQ(start.result(), http::status::ok);
    EXPECT_TRUE(Contains(start.body(),
                         "<li class=\"current\" aria-current=\"page\"><a "
                         "href=\"/p/demo/?leaf=1\">Welcome</a>"));
    EXPECT_TRUE(Contains(start.body(), "<summary>Waders</summary>"));
    EXPECT_TRUE(Contains(start.body(), "<iframe src=\"/p/demo/welcome.htm\""));
    // Leaf 1 is first in reading order, so there is no previous link.
    EXPECT_FALSE(Contains(start.body(), "rel=\"prev\""));

    // A leaf in the middle: previous and next in reading order, its page in the frame.
    auto avocet = server.Get("/p/demo/?leaf=32");
    ASSERT_EQ(avocet.result(), http::status::ok);
    EXPECT_TRUE(Contains(avocet.body(), "rel=\"prev\" href=\"/p/demo/?leaf=31\""));
    EXPECT_TRUE(Contains(avocet.body(), "rel=\"next\" href=\"/p/demo/?leaf=33\""));
    EXPECT_TRUE(Contains(avocet.body(), "<iframe src=\"/p/demo/avocet.htm\""));

    auto contents = server.Get("/p/demo/contents");
    EXPECT_EQ(contents.result(), http::status::ok);
    EXPECT_TRUE(Contains(contents.body(), "href=\"/p/demo/?leaf=33\">Curlew</a>"));

    // A link to a page definition opens its leaf.
    auto definition = server.Get("/p/demo/avocet.ezc");
    // A request for the .ezc file answers 302 with the leaf's reading-view address instead of the
    // file.
    EXPECT_EQ(definition.result(), http::status::found);
    EXPECT_EQ(definition[http::field::location], "/p/demo/?leaf=32");

    // An out-of-range leaf, an unknown publication and an unknown path all answer 404.
    for (const char* missing : {"/p/demo/?leaf=9999", "/p/nothing/", "/nowhere"})
        EXPECT_EQ(server.Get(missing).result(), http::status::not_found) << missing;
}

TEST(FoliaServe, PagesComeSandboxedWithTheirTypes) {
    ServeHarness server;
    const std::string onDisk = ffgetFileAsString(server.Folder() / "shelf/demo/library/avocet.htm");
    auto page = server.Get("/p/demo/AVOCET.HTM");  // letter case as a publication may write it
    ASSERT_EQ(page.result(), http::status::ok);
    EXPECT_EQ(page.body(), onDisk);
    // The sandbox list lacks allow-same-origin, so the page's scripts run in an opaque origin,
    // apart from the server's own pages.
    EXPECT_EQ(page[http::field::content_type], "text/html");
    EXPECT_EQ(page["Content-Security-Policy"],
              "sandbox allow-scripts allow-forms allow-popups allow-modals");
    auto picture = server.Get("/p/demo/images/birds/avocet.svg");
    EXPECT_EQ(picture.result(), http::status::ok);
    EXPECT_EQ(picture[http::field::content_type], "image/svg+xml");
    // A page stored enciphered reaches the browser deciphered.
    auto tides = server.Get("/p/demo/tides/spring.htm");
    ASSERT_EQ(tides.result(), http::status::ok);
    // rfind from position 0 only tests whether the body starts with the header.
    EXPECT_EQ(tides.body().rfind("FoliaEnc", 0), std::string::npos);
    EXPECT_TRUE(Contains(tides.body(), "</html>"));
    auto markedTides = server.Get("/p/demo/tides/spring.htm?hl=grazing");
    // hl marks the deciphered text, in the same colour the search test expects for a marked hit.
    EXPECT_TRUE(Contains(markedTides.body(), "#FFFF66'>grazing</FONT>"));
    // Database forms are not answered by this server yet, and say so.
    auto form = server.Get("/p/demo/db_search.htm?ezsubmitform=1");
    EXPECT_EQ(form.result(), http::status::ok);
    auto submit = server.Get("/p/demo/ezsubmitform?q=x");
    EXPECT_EQ(submit.result(), http::status::not_implemented);
    EXPECT_TRUE(Contains(submit.body(), "not available on this server yet"));
}

// Plants a file outside the shelf and a page of another publication, then links to them from
// inside the demo's library folder. Every request, whether through those links or through encoded
// dots, encoded slashes, doubled slashes or a NUL, must answer 404 or 400 and show none of the
// planted text.
TEST(FoliaServe, NothingOutsideThePublicationIsServed) {
    ServeHarness server;
    const auto& dir = server.Folder();
    dir.Write("secret/notes.txt", "the secret of another user");
    dir.Write("shelf/other/library/private.htm", "another publication's page");
    const std::string library = dir / "shelf/demo/library";
    fs::create_symlink(dir / "secret/notes.txt", library + "/link.txt");
    fs::create_symlink(dir / "secret", library + "/linkdir");
    fs::create_symlink(dir / "shelf/other/library", library + "/sibling");
    // The link resolves against library: images/.. returns to library, then three more steps climb
    // to demo, shelf and the temporary folder, where secret/notes.txt lies.
    fs::create_symlink("images/../../../../secret/notes.txt", library + "/relative.txt");
    // This link resolves to images/birds/avocet.svg, still inside the publication, so it must be
    // served.
    fs::create_symlink("birds/avocet.svg", library + "/images/inside.svg");
    // A directory and a .ezs file are refused too, though both lie inside the publication.
    for (const char* target :
         {"/p/demo/link.txt", "/p/demo/linkdir/notes.txt", "/p/demo/sibling/private.htm",
          "/p/demo/relative.txt", "/p/demo/%2e%2e/%2e%2e/secret/notes.txt",
          "/p/demo/images/%2E%2E/%2E%2E/demo.ezp", "/p/demo/..%2f..%2fsecret/notes.txt",
          "/p/demo//etc/passwd", "/p/demo/%2Fetc%2Fpasswd", "/p/demo/images", "/p/demo/marsh.ezs",
          "/p/demo/welcome%00.htm"}) {
        auto answer = server.Get(target);
        EXPECT_TRUE(answer.result() == http::status::not_found ||
                    answer.result() == http::status::bad_request)
            << target << " answered " << answer.result_int();
        EXPECT_FALSE(Contains(answer.body(), "secret of another")) << target;
        EXPECT_FALSE(Contains(answer.body(), "another publication's")) << target;
    }
    // A link that stays inside the publication is followed.
    EXPECT_EQ(server.Get("/p/demo/images/inside.svg").result(), http::status::ok);
}

TEST(FoliaServe, ValidatorsRangesAndCompression) {
    ServeHarness server;
    const std::string target = "/p/demo/avocet.htm";
    const std::string onDisk = ffgetFileAsString(server.Folder() / "shelf/demo/library/avocet.htm");
    auto first = server.Get(target);
    const std::string tag(first[http::field::etag]);
    const std::string modified(first[http::field::last_modified]);
    ASSERT_FALSE(tag.empty());
    ASSERT_FALSE(modified.empty());
    // Either validator from the first answer brings 304; an unmatched tag brings the full page.
    EXPECT_EQ(server.Get(target, {{"If-None-Match", tag}}).result(), http::status::not_modified);
    EXPECT_EQ(server.Get(target, {{"If-Modified-Since", modified}}).result(),
              http::status::not_modified);
    EXPECT_EQ(server.Get(target, {{"If-None-Match", "\"other\""}}).result(), http::status::ok);

    auto zipped = server.Get(target, {{"Accept-Encoding", "gzip, deflate"}});
    ASSERT_EQ(zipped[http::field::content_encoding], "gzip");
    EXPECT_EQ(Gunzip(zipped.body()), onDisk);
    // The tag sent with the gzip answer also brings 304.
    EXPECT_EQ(
        server.Get(target, {{"If-None-Match", std::string(zipped[http::field::etag])}}).result(),
        http::status::not_modified);

    // Ranges: a middle part, the tail, an open end, and one past the end.
    const size_t size = onDisk.size();
    struct Case {
        std::string range;
        size_t first, count;
    };
    // "bytes=-5" means the last five bytes, and "bytes=100-" everything from offset 100.
    // Content-Range gives the last byte inclusively, so "bytes=10-19" returns ten bytes under
    // "bytes 10-19/size".
    for (const Case& c : {Case{"bytes=10-19", 10, 10}, Case{"bytes=-5", size - 5, 5},
                          Case{"bytes=100-", 100, size - 100}}) {
        auto part = server.Get(target, {{"Range", c.range}});
        ASSERT_EQ(part.result(), http::status::partial_content) << c.range;
        EXPECT_EQ(part.body(), onDisk.substr(c.first, c.count)) << c.range;
        EXPECT_EQ(part[http::field::content_range], "bytes " + std::to_string(c.first) + "-" +
                                                        std::to_string(c.first + c.count - 1) +
                                                        "/" + std::to_string(size));
    }
    auto beyond = server.Get(target, {{"Range", "bytes=" + std::to_string(size) + "-"}});
    EXPECT_EQ(beyond.result(), http::status::range_not_satisfiable);
    EXPECT_EQ(beyond[http::field::content_range], "bytes */" + std::to_string(size));

    auto head = server.Get(target, {}, http::verb::head);
    EXPECT_EQ(head.result(), http::status::ok);
    // HEAD reports the full length even though no body is read.
    EXPECT_EQ(head[http::field::content_length], std::to_string(size));
}

TEST(FoliaServe, SearchAsJsonAndAsPage) {
    ServeHarness server;
    auto json = server.Get("/api/search?pub=demo&q=avocet");
    ASSERT_EQ(json.result(), http::status::ok);
    EXPECT_EQ(json[http::field::content_type], "application/json");
    const auto answer = nlohmann::json::parse(json.body());
    EXPECT_EQ(answer["publication"], "demo");
    ASSERT_FALSE(answer["hits"].empty());
    const auto& best = answer["hits"][0];
    EXPECT_EQ(best["title"], "Avocet");
    // A hit's url opens the reading view at its leaf with the words to mark, and page is the file
    // itself.
    EXPECT_EQ(best["url"], "/p/demo/?leaf=32&hl=avocet");
    EXPECT_EQ(best["page"], "/p/demo/avocet.htm");
    EXPECT_GE(best["matches"].get<int>(), 1);

    auto none = nlohmann::json::parse(server.Get("/api/search?pub=demo&q=zzzqqq").body());
    EXPECT_TRUE(none["hits"].empty());
    // An unknown publication answers 404 instead of an empty list.
    EXPECT_EQ(server.Get("/api/search?pub=nothing&q=avocet").result(), http::status::not_found);

    // Without a publication, the whole library is searched.
    fs::copy(server.Folder() / "shelf/demo", server.Folder() / "shelf/copy",
             fs::copy_options::recursive);
    server.Library().Rescan();
    auto library = nlohmann::json::parse(server.Get("/api/search?q=avocet").body());
    // With the copy rescanned in, two publications answer; the test expects copy listed before
    // demo, each with its own urls.
    ASSERT_EQ(library["results"].size(), 2u);
    EXPECT_EQ(library["results"][0]["publication"], "copy");
    EXPECT_EQ(library["results"][1]["hits"][0]["url"], "/p/demo/?leaf=32&hl=avocet");

    auto page = server.Get("/p/demo/search?q=curlew");
    ASSERT_EQ(page.result(), http::status::ok);
    EXPECT_TRUE(Contains(page.body(), "href=\"/p/demo/?leaf=33&hl=curlew\">Curlew</a>"));
    // The hit opens with the words marked in the page, in the publication's first colour, and
    // the page stays sandboxed.
    auto view = server.Get("/p/demo/?leaf=33&hl=curlew");
    EXPECT_TRUE(Contains(view.body(), "<iframe src=\"/p/demo/curlew.htm?hl=curlew\""));
    auto marked = server.Get("/p/demo/curlew.htm?hl=curlew");
    ASSERT_EQ(marked.result(), http::status::ok);
    EXPECT_TRUE(Contains(marked.body(), "STYLE='background-color: #FFFF66'>Curlew</FONT>"));
    EXPECT_EQ(marked["Content-Security-Policy"],
              "sandbox allow-scripts allow-forms allow-popups allow-modals");
    // A missing page answers 404 even with hl set.
    EXPECT_EQ(server.Get("/p/demo/link-to-nowhere.htm?hl=curlew").result(),
              http::status::not_found);
    // Criteria are shown as text, never as markup.
    auto odd = server.Get("/p/demo/search?q=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
    // The script tag from the criteria must not come back as markup.
    EXPECT_FALSE(Contains(odd.body(), "<script>"));

    auto suggest = nlohmann::json::parse(server.Get("/api/suggest?pub=demo&q=avo").body());
    ASSERT_TRUE(suggest.is_array());
    // Suggestions come as a JSON array, which must include "avocet" for "avo".
    EXPECT_NE(std::find(suggest.begin(), suggest.end(), "avocet"), suggest.end());
}

// First records each word's answer when searched alone. Then six clients each send fifteen
// searches at once: client c starts at word c and moves one word on per request, and any answer
// that differs from the recorded one counts as wrong.
TEST(FoliaServe, SearchesAtOnceKeepTheirOwnResults) {
    ServeOptions options;
    options.workers = 3;
    ServeHarness server(options);
    const std::vector<std::string> words = {"avocet", "curlew", "marsh", "tide", "owl", "brent"};
    std::map<std::string, std::string> alone;
    for (const auto& w : words) {
        alone[w] = server.Get("/api/search?pub=demo&q=" + w).body();
        ASSERT_FALSE(nlohmann::json::parse(alone[w])["hits"].empty()) << w;
    }
    std::vector<std::future<int>> clients;
    for (size_t c = 0; c < 6; ++c) {
        // c is captured by value, so each client keeps its own starting word.
        clients.push_back(std::async(std::launch::async, [&, c] {
            int wrong = 0;
            for (size_t i = 0; i < 15; ++i) {
                const std::string& w = words[(c + i) % words.size()];
                if (server.Get("/api/search?pub=demo&q=" + w).body() != alone[w]) ++wrong;
            }
            return wrong;
        }));
    }
    for (auto& client : clients) EXPECT_EQ(client.get(), 0);
}

// One worker and one queue place are filled by two held tasks. Searches then answer 503 with the
// configured Retry-After, while static pages and the reading view still answer.
TEST(FoliaServe, FullQueueAnswers503WhilePagesKeepFlowing) {
    ServeOptions options;
    options.workers = 1;
    options.queueLimit = 1;
    options.retryAfterSeconds = 7;
    ServeHarness server(options);
    // The one worker is held and the one place in the queue taken.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    // Waiting for started makes sure the first task has left the queue for the worker, so the
    // second fills the single queue place instead of being refused.
    ASSERT_TRUE(server.Pool().Submit([&started, released](const std::atomic<bool>&) {
        started.set_value();
        released.wait();
    }));
    started.get_future().wait();
    ASSERT_TRUE(server.Pool().Submit([released](const std::atomic<bool>&) { released.wait(); }));

    auto busy = server.Get("/api/search?pub=demo&q=avocet");
    EXPECT_EQ(busy.result(), http::status::service_unavailable);
    EXPECT_EQ(busy[http::field::retry_after], "7");
    EXPECT_TRUE(Contains(busy.body(), "try again"));
    EXPECT_EQ(server.Get("/p/demo/search?q=avocet").result(), http::status::service_unavailable);
    // Static pages and the server's own pages do not wait behind the work.
    EXPECT_EQ(server.Get("/p/demo/avocet.htm").result(), http::status::ok);
    EXPECT_EQ(server.Get("/p/demo/?leaf=32").result(), http::status::ok);
    auto metrics = server.Get("/metrics").body();
    EXPECT_TRUE(Contains(metrics, "folia_work_queue_length 1\n"));
    // Both searches count as rejected and as 503 answers; the queue still holds only the second
    // held task.
    EXPECT_TRUE(Contains(metrics, "folia_work_rejected_total 2\n"));
    EXPECT_TRUE(Contains(metrics, "folia_http_requests_total{code=\"503\"} 2\n"));

    release.set_value();
    // Releasing lets both held tasks finish. The loop waits up to 200 × 10 ms = 2 s for queue and
    // worker to empty, and only then must the search be accepted.
    for (int i = 0; i < 200 && server.Pool().QueueLength() + server.Pool().Busy() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.Get("/api/search?pub=demo&q=avocet").result(), http::status::ok);
}

// One worker, four queue places and a 50 ms limit. The task polls the stop flag every 5 ms and
// reports whether the flag is what ended it; the 20 s cap keeps the test from hanging if the flag
// never comes.
TEST(WorkerPool, StopsATaskAtItsTimeLimit) {
    WorkerPool pool(1, 4, std::chrono::milliseconds(50));
    std::promise<bool> stopped;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pool.Submit([&stopped, start](const std::atomic<bool>& stop) {
        while (!stop && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopped.set_value(stop.load());
    }));
    EXPECT_TRUE(stopped.get_future().get());
    EXPECT_EQ(pool.TimedOut(), 1u);
}

// The folder "Second Copy" is served as "second-copy".
TEST(FoliaServe, LibraryFollowsTheFolder) {
    ServeHarness server;
    const auto& dir = server.Folder();
    fs::copy(dir / "shelf/demo", dir / "shelf/Second Copy", fs::copy_options::recursive);
    server.Library().Rescan();
    EXPECT_EQ(server.Get("/p/second-copy/").result(), http::status::ok);
    // A changed project file is read again; a removed publication is gone.
    std::string project = ffgetFileAsString(dir / "shelf/Second Copy/demo.ezp");
    // Replaces 16 characters, "Salt Marsh Birds", with "Marsh Birds Two!", also 16, so the rest of
    // the project file is unchanged.
    project.replace(project.find("Salt Marsh Birds</ezpName>"), 16, "Marsh Birds Two!");
    dir.Write("shelf/Second Copy/demo.ezp", project);
    server.Library().Rescan();
    EXPECT_TRUE(Contains(server.Get("/").body(), "Marsh Birds Two!"));
    fs::remove_all(dir / "shelf/demo");
    server.Library().Rescan();
    EXPECT_EQ(server.Get("/p/demo/").result(), http::status::not_found);
    EXPECT_EQ(server.Get("/p/second-copy/").result(), http::status::ok);
}

TEST(FoliaServe, SlowAndIdleClientsHoldNoOneUp) {
    ServeOptions options;
    options.requestTimeout = std::chrono::milliseconds(300);
    options.ioThreads = 1;
    // With one io thread and a 300 ms request limit, 200 connections stay open. The odd ones have
    // sent a request line and one header but no blank line, so none holds a complete request.
    ServeHarness server(options);
    namespace net = boost::asio;
    net::io_context ioc;
    // Many connections that never finish a request, half of them having started one.
    std::vector<net::ip::tcp::socket> idle;
    for (int i = 0; i < 200; ++i) {
        idle.emplace_back(ioc);
        idle.back().connect({net::ip::make_address("127.0.0.1"), server.Port()});
        if (i % 2)
            net::write(idle.back(), net::buffer(std::string("GET / HTTP/1.1\r\nHost: x\r\n")));
    }
    // A thread per connection would be taken by now; a page still answers.
    EXPECT_EQ(server.Get("/p/demo/avocet.htm").result(), http::status::ok);
    // Past the request time limit the server has closed them (the 30 s default would leave the
    // reads below to give up after 5 s instead).
    for (int i : {0, 1}) {
        // A 5 s receive timeout bounds the reads below: eof shows the server closed the
        // connection, while a timeout would fail the check.
        timeval wait{5, 0};
        ::setsockopt(idle[i].native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    char byte;
    boost::system::error_code ec;
    // Socket 1 had started a request and socket 0 had not; both must have been closed.
    idle[1].read_some(net::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, net::error::eof);
    idle[0].read_some(net::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, net::error::eof);
}

TEST(FoliaServe, LogLinesAreOneJsonObjectEach) {
    // The target carries a newline, a quote, a byte that is not UTF-8 and a brace, and the agent
    // carries a CR LF. The line must hold no raw newline, parse as one JSON object and give the
    // agent back exactly.
    const std::string line =
        RequestLogLine("127.0.0.1", "GET", "/p/x/\n\"\xff{", 200, 12, 1.5, "agent\r\nforged: yes");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto parsed = nlohmann::json::parse(line);
    EXPECT_EQ(parsed["status"], 200);
    EXPECT_EQ(parsed["method"], "GET");
    EXPECT_EQ(parsed["agent"], "agent\r\nforged: yes");
}

TEST(FoliaServe, RequestLimits) {
    ServeOptions options;
    options.headerLimit = 1024;
    ServeHarness server(options);
    // A 4000-byte header over a 1024-byte limit answers 431; DELETE answers 405; the health check
    // answers "ok" and a newline.
    auto big = server.Get("/", {{"X-Filler", std::string(4000, 'a')}});
    EXPECT_EQ(big.result(), http::status::request_header_fields_too_large);
    EXPECT_EQ(server.Get("/", {}, http::verb::delete_).result(), http::status::method_not_allowed);
    EXPECT_EQ(server.Get("/healthz").body(), "ok\n");
}

}  // namespace
}  // namespace folia::serve
