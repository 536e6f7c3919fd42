/* SPDX-License-Identifier: Apache-2.0 */
/* A caller built against an installed rtplan: fills the catalogue from a folder of CDF files
 * and lists its packages, one "name TAB version TAB title" line each. Exits 1 when the
 * folder gives no package, 2 on wrong use. */
#include <rtplan.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kInfoSize = 4096 };

/* Copies line `index` (0-based) of text into out (at most size - 1 bytes). */
static void CopyLine(const char* text, int index, char* out, size_t size) {
    const char* start = text;
    size_t length;
    while (index > 0 && start != NULL) {
        start = strchr(start, '\n');
        if (start != NULL) ++start;
        --index;
    }
    out[0] = '\0';
    if (start == NULL) return;
    length = strcspn(start, "\n");
    if (length >= size) length = size - 1;
    memcpy(out, start, length);
    out[length] = '\0';
}

int main(int argc, char** argv) {
    RtComponent** packages;
    int32_t count;
    int32_t room = 64;
    int32_t i;
    static char info[kInfoSize + 1];

    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    if (FindPackages(argv[1]) <= 0) {
        fprintf(stderr, "no packages found under %s\n", argv[1]);
        return 1;
    }
    /* Every package: empty processor and OS match anything. */
    for (;;) {
        packages = malloc(sizeof(RtComponent*) * (size_t)room);
        if (packages == NULL) return 2;
        count = ListPackages("", "", packages, room);
        if (count != RTPLAN_BUFFER_OVERFLOW) break;
        free(packages);
        room *= 2;
    }
    if (count <= 0) {
        fprintf(stderr, "the catalogue lists no package (%d)\n", (int)count);
        free(packages);
        return 1;
    }
    for (i = 0; i < count; ++i) {
        char name[256], title[256], version[64];
        if (GetComponentInfo(packages[i], info, kInfoSize) != RTPLAN_OK) {
            fprintf(stderr, "no description for package %d\n", (int)i);
            free(packages);
            return 1;
        }
        /* The description is one field a line: name, title, version first. */
        CopyLine(info, 0, name, sizeof name);
        CopyLine(info, 1, title, sizeof title);
        CopyLine(info, 2, version, sizeof version);
        printf("%s\t%s\t%s\n", name, version, title);
    }
    free(packages);
    return 0;
}
