/*
 * Collects the server's counts and writes them as Prometheus exposition text. Response counts by
 * status live in a map under a mutex, and the other counters are atomics that callers bump. Text
 * reads them all, with the queue, worker and publication figures passed in at the moment of
 * asking.
 */
#include "serve/serve_metrics.h"

namespace folia::serve {
namespace {

// Appends one unlabelled sample with its HELP and TYPE lines; for example, name "x", type "gauge"
// and value "3" give three lines, the last being "x 3".
void Metric(std::string& out, const char* name, const char* type, const char* help,
            const std::string& value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
           name + " " + value + "\n";
}

}  // namespace

void ServeMetrics::CountResponse(unsigned status) {
    std::lock_guard lock(mutex_);
    ++byStatus_[status];
}

// The labelled request counter is written by hand, one line per status seen, in the ascending
// order the map keeps; a status never answered gets no line.
std::string ServeMetrics::Text(size_t queueLength, size_t busyWorkers, size_t publications) const {
    std::string out =
        "# HELP folia_http_requests_total Requests answered, by status code.\n"
        "# TYPE folia_http_requests_total counter\n";
    {
        std::lock_guard lock(mutex_);
        for (const auto& [status, count] : byStatus_)
            out += "folia_http_requests_total{code=\"" + std::to_string(status) + "\"} " +
                   std::to_string(count) + "\n";
    }
    Metric(out, "folia_http_requests_in_flight", "gauge", "Requests being answered.",
           std::to_string(inFlight.load()));
    Metric(out, "folia_http_connections", "gauge", "Open client connections.",
           std::to_string(connections.load()));
    Metric(out, "folia_http_connections_refused_total", "counter",
           "Connections closed at once because the connection limit was reached.",
           std::to_string(connectionsRefused.load()));
    Metric(out, "folia_work_queue_length", "gauge", "Slow tasks waiting for a worker.",
           std::to_string(queueLength));
    Metric(out, "folia_work_busy_workers", "gauge", "Workers running a slow task.",
           std::to_string(busyWorkers));
    Metric(out, "folia_work_rejected_total", "counter",
           "Slow tasks refused with 503 because the queue was full.",
           std::to_string(tasksRejected.load()));
    Metric(out, "folia_work_timed_out_total", "counter", "Slow tasks stopped at their time limit.",
           std::to_string(tasksTimedOut.load()));
    Metric(out, "folia_publications", "gauge", "Publications in the library.",
           std::to_string(publications));
    return out;
}

}  // namespace folia::serve
