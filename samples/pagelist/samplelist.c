/* samplelist: a page-list component that walks the HTML pages of one folder of the publication
 * in the order of their file names.
 *
 * The start page (NAME.cpl) may hold a line "folder=SUB": the pages are then those of the
 * library's sub-folder SUB, else those of the library folder itself. Links answered:
 *   "next", "prev"      the page after or before the one shown (the last or first page again at
 *                       either end)
 *   "action:CODE"       the reader's built-in action CODE ("action:GO_HOME")
 *   a page's file name  that page
 * Any other link gets no answer.
 */
#define _POSIX_C_SOURCE 200809L
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugins/folia_pagelist.h"

struct folia_pagelist {
    char* folder;
    char** pages; /* file names, sorted */
    size_t count;
    size_t current;
};

static char* copy_text(const char* text) {
    size_t n = strlen(text) + 1;
    char* out = malloc(n);
    if (out) memcpy(out, text, n);
    return out;
}

static char* join(const char* a, const char* b) {
    size_t n = strlen(a) + 1 + strlen(b) + 1;
    char* out = malloc(n);
    if (out) snprintf(out, n, "%s/%s", a, b);
    return out;
}

static int ends_with(const char* text, const char* suffix) {
    size_t t = strlen(text), s = strlen(suffix);
    return t >= s && strcmp(text + t - s, suffix) == 0;
}

static int by_name(const void* a, const void* b) {
    return strcmp(*(char* const*)a, *(char* const*)b);
}

/* The sub-folder a "folder=" line of the start page names; "" without one. A name holding "/"
 * or ".." is not taken. */
static void read_folder_line(const char* start_page, char* out, size_t size) {
    out[0] = '\0';
    FILE* f = fopen(start_page, "r");
    if (!f) return;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "folder=", 7) != 0) continue;
        char* value = line + 7;
        value[strcspn(value, "\r\n")] = '\0';
        if (strchr(value, '/') == NULL && strstr(value, "..") == NULL) {
            snprintf(out, size, "%s", value);
        }
        break;
    }
    fclose(f);
}

static void release(folia_pagelist* list) {
    if (!list) return;
    for (size_t i = 0; i < list->count; ++i) free(list->pages[i]);
    free(list->pages);
    free(list->folder);
    free(list);
}

static folia_pagelist* open_list(const char* start_page, const char* settings,
                                 const char* library_folder, char** error) {
    (void)settings;
    char sub[256];
    read_folder_line(start_page, sub, sizeof sub);
    folia_pagelist* list = calloc(1, sizeof *list);
    if (!list) return NULL;
    list->folder = sub[0] ? join(library_folder, sub) : copy_text(library_folder);
    DIR* dir = list->folder ? opendir(list->folder) : NULL;
    if (dir) {
        struct dirent* entry;
        while ((entry = readdir(dir)) != NULL) {
            if (!ends_with(entry->d_name, ".htm") && !ends_with(entry->d_name, ".html")) continue;
            char** grown = realloc(list->pages, (list->count + 1) * sizeof *grown);
            if (!grown) break;
            list->pages = grown;
            list->pages[list->count] = copy_text(entry->d_name);
            if (list->pages[list->count]) list->count++;
        }
        closedir(dir);
    }
    if (list->count == 0) {
        if (error) {
            const char* what = "no HTML pages in the folder ";
            const char* folder = list->folder ? list->folder : library_folder;
            *error = malloc(strlen(what) + strlen(folder) + 1);
            if (*error) sprintf(*error, "%s%s", what, folder);
        }
        release(list);
        return NULL;
    }
    qsort(list->pages, list->count, sizeof *list->pages, by_name);
    return list;
}

static char* first_address(folia_pagelist* list) {
    list->current = 0;
    return join(list->folder, list->pages[0]);
}

/* The file name of an address or link: after its last "/", without a query or fragment. */
static char* file_name_of(const char* text) {
    const char* slash = strrchr(text, '/');
    char* name = copy_text(slash ? slash + 1 : text);
    if (name) name[strcspn(name, "?#")] = '\0';
    return name;
}

static long page_index(const folia_pagelist* list, const char* name) {
    for (size_t i = 0; i < list->count; ++i) {
        if (strcmp(list->pages[i], name) == 0) return (long)i;
    }
    return -1;
}

static int link_clicked(folia_pagelist* list, const char* link_text, char** value) {
    if (strncmp(link_text, "action:", 7) == 0) {
        *value = copy_text(link_text + 7);
        return FOLIA_PAGELIST_ACTION;
    }
    char* name = file_name_of(link_text);
    if (!name) return -1;
    long target = -1;
    if (strcmp(name, "next") == 0) {
        target = list->current + 1 < list->count ? (long)list->current + 1 : (long)list->current;
    } else if (strcmp(name, "prev") == 0) {
        target = list->current > 0 ? (long)list->current - 1 : 0;
    } else {
        target = page_index(list, name);
    }
    free(name);
    if (target < 0) {
        const char* what = "no page in the list for the link ";
        *value = malloc(strlen(what) + strlen(link_text) + 1);
        if (*value) sprintf(*value, "%s%s", what, link_text);
        return -1;
    }
    *value = join(list->folder, list->pages[target]);
    return FOLIA_PAGELIST_ADDRESS;
}

static void page_loaded(folia_pagelist* list, const char* address) {
    char* name = file_name_of(address);
    if (!name) return;
    long index = page_index(list, name);
    if (index >= 0) list->current = (size_t)index;
    free(name);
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
    page_loaded,
    release,
    free_text,
};

__attribute__((visibility("default"))) const folia_pagelist_api* folia_pagelist_entry(
    uint32_t host_version) {
    return host_version == FOLIA_PAGELIST_VERSION ? &api : NULL;
}
