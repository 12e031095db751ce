// folia-pagelist-host: runs one page-list component for the reader. It loads the component named
// on its command line and answers the reader's calls, one JSON object per line: requests on
// standard input, answers on standard output. The first line it writes says whether the
// component loaded. What the component itself prints goes to standard error.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "plugins/folia_pagelist.h"

namespace {

using nlohmann::json;

// The answer stream: a stdio stream over a duplicate of the original standard output, set up in
// main before any answer is written.
FILE* answers = nullptr;

// Writes one answer as a single line and flushes it at once, because the reader waits for each
// line. dump(-1) adds no line breaks and escapes any inside strings, so one object stays one line.
// replace turns invalid UTF-8 from a component into replacement characters instead of throwing.
void Answer(const json& reply) {
    std::string line = reply.dump(-1, ' ', false, json::error_handler_t::replace);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), answers);
    std::fflush(answers);
}

void Fail(const std::string& message) {
    Answer({{"ok", false}, {"error", message}});
}

// Text the component handed out, released with its own function.
std::string Take(const folia_pagelist_api& api, char* text) {
    // A NULL from the component reads as empty text.
    if (!text) return {};
    std::string out = text;
    if (api.free_text) api.free_text(text);
    return out;
}

// A missing field, or one that is not a string, gives "", so the component receives empty text and
// never NULL.
std::string Field(const json& request, const char* name) {
    auto it = request.find(name);
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const folia_pagelist_api* Load(const std::string& path, std::string& error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = why ? why : "it could not be loaded";
        return nullptr;
    }
    auto entry = reinterpret_cast<folia_pagelist_entry_fn>(dlsym(library, FOLIA_PAGELIST_ENTRY));
    if (!entry) {
        error = std::string("it has no entry point ") + FOLIA_PAGELIST_ENTRY;
        return nullptr;
    }
    const folia_pagelist_api* api = entry(FOLIA_PAGELIST_VERSION);
    if (!api) {
        error = "it does not serve version " + std::to_string(FOLIA_PAGELIST_VERSION) +
                " of the page-list interface";
        return nullptr;
    }
    // A size at least this build's table size means every field the host reads exists. open,
    // first_address, link_clicked and close are required; page_loaded and free_text are checked
    // before each use.
    if (api->version != FOLIA_PAGELIST_VERSION || api->size < sizeof(folia_pagelist_api) ||
        !api->open || !api->first_address || !api->link_clicked || !api->close) {
        error =
            "its function table is not one of version " + std::to_string(FOLIA_PAGELIST_VERSION);
        return nullptr;
    }
    return api;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: folia-pagelist-host COMPONENT.so\n");
        return 2;
    }
    // Answers keep the original standard output to themselves.
    int protocol = dup(STDOUT_FILENO);
    // From here on, standard output is standard error, so whatever the component prints cannot
    // land among the answers.
    if (protocol < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 2;
    answers = fdopen(protocol, "w");
    if (!answers) return 2;

    std::string error;
    const folia_pagelist_api* api = Load(argv[1], error);
    if (!api) {
        Fail(error);
        return 1;
    }
    // This is the first line the reader reads: success here, or the Fail above with the reason.
    Answer({{"ok", true}, {"version", api->version}});

    folia_pagelist* list = nullptr;
    std::string line;
    while (std::getline(std::cin, line)) {
        // The line is parsed without exceptions, so a malformed line gets a failure answer and the
        // loop reads on.
        json request = json::parse(line, nullptr, false);
        if (request.is_discarded() || !request.is_object()) {
            Fail("the request is not a JSON object");
            continue;
        }
        const std::string call = Field(request, "call");
        if (call == "open") {
            // A second open replaces the list, closing the earlier one first.
            if (list) api->close(list);
            char* why = nullptr;
            list =
                api->open(Field(request, "startPage").c_str(), Field(request, "settings").c_str(),
                          Field(request, "library").c_str(), &why);
            std::string message = Take(*api, why);
            if (list) {
                Answer({{"ok", true}});
            } else {
                Fail(message.empty() ? "it could not open the page list" : message);
            }
        } else if (call == "close") {
            // Closing ends the host: the answer goes out, then main returns.
            if (list) api->close(list);
            list = nullptr;
            Answer({{"ok", true}});
            return 0;
        } else if (!list) {
            Fail("the page list is not open");
        } else if (call == "first") {
            Answer({{"ok", true}, {"value", Take(*api, api->first_address(list))}});
        } else if (call == "link") {
            char* value = nullptr;
            int kind = api->link_clicked(list, Field(request, "text").c_str(), &value);
            std::string text = Take(*api, value);
            // Any other return, -1 included, is a failure, and the component's text, if it gave
            // any, becomes the error.
            if (kind == FOLIA_PAGELIST_ADDRESS || kind == FOLIA_PAGELIST_ACTION) {
                Answer({{"ok", true}, {"kind", kind}, {"value", text}});
            } else {
                Fail(text.empty() ? "it has no answer for the link" : text);
            }
        } else if (call == "loaded") {
            if (api->page_loaded) api->page_loaded(list, Field(request, "address").c_str());
            Answer({{"ok", true}});
        } else {
            Fail("unknown call \"" + call + "\"");
        }
    }
    // End of input, when the reader closed its end, still closes an open list.
    if (list) api->close(list);
    return 0;
}
