/* The C interface of page-list components.
 *
 * A publication whose start page is "NAME.cpl" moves from page to page through a page-list
 * component: a shared library "NAME.so" installed in one of the reader's component folders
 * (never one from the publication). The reader runs each component in a host process of its
 * own, so a component that crashes or hangs costs the reader nothing but a message.
 *
 * A component exports one function, folia_pagelist_entry, which returns a table of functions.
 * Text goes in and out as NUL-terminated UTF-8; text a component hands out is released with the
 * component's own free_text. Calls come one at a time, from one thread.
 */
#ifndef FOLIA_PAGELIST_H
#define FOLIA_PAGELIST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface the host speaks. A component answers with a table whose
 * version it supports (the host refuses a table with another version). */
#define FOLIA_PAGELIST_VERSION 1u

/* The name of the exported entry point. */
#define FOLIA_PAGELIST_ENTRY "folia_pagelist_entry"

/* Result kinds of link_clicked. */
#define FOLIA_PAGELIST_ADDRESS 0 /* value is an address to show (a path or a file: URL) */
#define FOLIA_PAGELIST_ACTION 1  /* value is a built-in action of the reader ("GO_HOME" ...) */

/* One open page list (the component's own state). */
typedef struct folia_pagelist folia_pagelist;

typedef struct folia_pagelist_api {
    /* FOLIA_PAGELIST_VERSION, and sizeof(folia_pagelist_api) of the component's build. */
    uint32_t version;
    uint32_t size;

    /* Opens the page list. start_page is the start page's path in the library folder, settings
     * the project's settings as "Key=Value" lines, library_folder the publication's library
     * folder (absolute, no trailing "/"). NULL when it cannot; *error may then be set to a
     * message (released with free_text). */
    folia_pagelist* (*open)(const char* start_page, const char* settings,
                            const char* library_folder, char** error);

    /* The address of the first page; NULL when there is none. */
    char* (*first_address)(folia_pagelist* list);

    /* A link was followed. link_text is the link's text as the page holds it (its href), or
     * the address itself. Returns FOLIA_PAGELIST_ADDRESS or FOLIA_PAGELIST_ACTION with *value
     * set, or -1 when the component has no answer (*value may then hold a message). */
    int (*link_clicked)(folia_pagelist* list, const char* link_text, char** value);

    /* A page has finished loading at this address. */
    void (*page_loaded)(folia_pagelist* list, const char* address);

    /* Closes the page list and releases it. */
    void (*close)(folia_pagelist* list);

    /* Releases text the component handed out. */
    void (*free_text)(char* text);
} folia_pagelist_api;

/* The entry point: the component's table for a host speaking host_version, or NULL when the
 * component cannot serve it. */
typedef const folia_pagelist_api* (*folia_pagelist_entry_fn)(uint32_t host_version);

#ifdef __cplusplus
}
#endif

#endif /* FOLIA_PAGELIST_H */
