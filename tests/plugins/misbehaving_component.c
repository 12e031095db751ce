/* Page-list components that misbehave, built once per way: "crashing" dies of a segmentation
 * fault and "hanging" never returns when a link is followed. Both print to standard output on
 * opening, which must not disturb the host's answers. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "plugins/folia_pagelist.h"

struct folia_pagelist {
    int unused;
};

static folia_pagelist* open_list(const char* start_page, const char* settings,
                                 const char* library_folder, char** error) {
    (void)start_page;
    (void)settings;
    (void)library_folder;
    (void)error;
    printf("noise on standard output\n");
    fflush(stdout);
    return calloc(1, sizeof(folia_pagelist));
}

static char* first_address(folia_pagelist* list) {
    (void)list;
    return strdup("/first.htm");
}

static int link_clicked(folia_pagelist* list, const char* link_text, char** value) {
    (void)list;
    (void)link_text;
    (void)value;
#if defined(FOLIA_TEST_CRASH)
    raise(SIGSEGV);
#else
    for (;;) pause();
#endif
    return -1;
}

static void release(folia_pagelist* list) {
    free(list);
}

static void free_text(char* text) {
    free(text);
}

static const folia_pagelist_api api = {
    FOLIA_PAGELIST_VERSION,
    sizeof(folia_pagelist_api),
    open_list,
    first_address,
    link_clicked,
    NULL,
    release,
    free_text,
};

__attribute__((visibility("default"))) const folia_pagelist_api* folia_pagelist_entry(
    uint32_t host_version) {
    (void)host_version;
    return &api;
}
