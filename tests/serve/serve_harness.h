#pragma once
// A folia-serve running in the test's own process on a free loopback port, over a copy of the
// demo publication, and a plain HTTP client (Boost.Beast) to talk to it.

#include <boost/beast/http.hpp>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "common/test_support.h"
#include "serve/http_server.h"
#include "serve/publication_library.h"
#include "serve/serve_site.h"
#include "serve/worker_pool.h"

namespace folia::serve::test {

using Response = boost::beast::http::response<boost::beast::http::string_body>;

class ServeHarness {
  public:
    // options: the server's limits; workers and queue of its pool come from them too.
    explicit ServeHarness(ServeOptions options = {});
    ~ServeHarness();

    // The folder holding the publications (demo/ is the copy of the demo).
    const folia::test::TempDir& Folder() const { return folder_; }
    PublicationLibrary& Library() { return *library_; }
    WorkerPool& Pool() { return *pool_; }
    uint16_t Port() const { return server_->Port(); }

    // One request on a fresh connection; headers are added as given.
    Response Get(const std::string& target, const std::map<std::string, std::string>& headers = {},
                 boost::beast::http::verb method = boost::beast::http::verb::get) const;

  private:
    folia::test::TempDir folder_;
    ServeOptions options_;
    std::unique_ptr<PublicationLibrary> library_;
    std::unique_ptr<WorkerPool> pool_;
    ServeMetrics metrics_;
    std::unique_ptr<ServeSite> site_;
    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
};

}  // namespace folia::serve::test
