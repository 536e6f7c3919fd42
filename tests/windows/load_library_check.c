/* SPDX-License-Identifier: Apache-2.0 */
/* A Windows caller of rtplan.dll that loads it at run time (LoadLibrary, GetProcAddress), as
 * a configuration tool does: checks what the start-up conversion put into the catalogue and
 * installs a package from the image folder.
 *   load_library_check DLL IMAGE-FOLDER   the registry names IMAGE-FOLDER (see startup_check.sh)
 *   load_library_check DLL                the registry names no folder: the catalogue is empty */
#include <shlobj.h> /* after windows.h, which it needs */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "rtplan.h"

static int failures = 0;

#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

/* The exports used, typed from the header's own declarations. */
static __typeof__(ListPackages)* list_packages;
static __typeof__(GetComponentInfo)* get_component_info;
static __typeof__(NewConfiguration)* new_configuration;
static __typeof__(Install)* install;
static __typeof__(DestroyConfiguration)* destroy_configuration;

static FARPROC find(HMODULE library, const char* name) {
    FARPROC address = GetProcAddress(library, name);
    if (address == NULL) {
        fprintf(stderr, "export %s not found\n", name);
        ++failures;
    }
    return address;
}

/* The whole content of a file (at most size - 1 bytes), NUL-terminated; 0 when unreadable. */
static int read_file(const char* path, char* text, size_t size) {
    FILE* file = fopen(path, "rb");
    size_t n;
    if (file == NULL) return 0;
    n = fread(text, 1, size - 1, file);
    text[n] = '\0';
    fclose(file);
    return 1;
}

/* Checks that the first line of the package's description, its name, is expected. */
static void check_name(RtComponent* package, const char* expected) {
    char info[1024];
    char* end;
    memset(info, 0, sizeof info);
    CHECK(get_component_info(package, info, (int32_t)sizeof info) == 0);
    end = strchr(info, '\n');
    if (end != NULL) *end = '\0';
    if (strcmp(info, expected) != 0) {
        fprintf(stderr, "package \"%s\", expected \"%s\"\n", info, expected);
        ++failures;
    }
}

static void check_converted(const char* images) {
    RtComponent* packages[8];
    char data[MAX_PATH];
    char output[MAX_PATH + 32];
    char expected[2 * MAX_PATH + 64];
    char recorded[2 * MAX_PATH + 64];
    char script[MAX_PATH + 1];
    char problems[256];
    char text[8192];
    char line[2 * MAX_PATH + 64];
    RtConfiguration* configuration;
    int32_t result;

    /* The image folder is scanned before the output folder. */
    CHECK(list_packages("", "", packages, 8) == 2);
    check_name(packages[0], "ImagePkg");
    check_name(packages[1], "ConvertedPkg");

    /* The utility got exactly: kestrel -r "<image folder>" "<output folder>". */
    CHECK(SHGetFolderPathA(NULL, CSIDL_COMMON_APPDATA, NULL, SHGFP_TYPE_DEFAULT, data) == S_OK);
    snprintf(output, sizeof output, "%s\\Vantorix\\kestrel", data);
    snprintf(expected, sizeof expected, "kestrel -r \"%s\" \"%s\"", images, output);
    snprintf(line, sizeof line, "%s\\command-line.txt", output);
    CHECK(read_file(line, recorded, sizeof recorded));
    if (strcmp(recorded, expected) != 0) {
        fprintf(stderr, "command line\n  got      %s\n  expected %s\n", recorded, expected);
        ++failures;
    }

    /* Installing the image folder's package sends its file from that folder. */
    configuration = new_configuration("", "", "");
    CHECK(configuration != NULL);
    if (configuration == NULL) return;
    memset(script, 0, sizeof script);
    memset(problems, 0, sizeof problems);
    result = install(configuration, packages, 1, script, (int32_t)sizeof script - 1, problems,
                     (int32_t)sizeof problems);
    if (result != 0) {
        fprintf(stderr, "Install returned %d, problems: %s\n", (int)result, problems);
        ++failures;
    }
    CHECK(read_file(script, text, sizeof text));
    snprintf(line, sizeof line, "send\t%s\\bin\\app.rtx\t/vtx-rt/bin/app.rtx\r\n", images);
    if (strstr(text, line) == NULL) {
        fprintf(stderr, "no line \"%s\" in the script %s:\n%s\n", line, script, text);
        ++failures;
    }
    snprintf(line, sizeof line, "ldel\t%s\r\n", script);
    CHECK(strstr(text, line) != NULL);
    /* The script lies in the system's temporary folder. */
    CHECK(GetTempPathA(sizeof data, data) > 0);
    CHECK(_strnicmp(script, data, strlen(data)) == 0);
    CHECK(destroy_configuration(configuration) == 0);
}

int main(int argc, char** argv) {
    HMODULE library;
    RtComponent* packages[8];
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: load_library_check DLL [IMAGE-FOLDER]\n");
        return 2;
    }
    library = LoadLibraryA(argv[1]);
    if (library == NULL) {
        fprintf(stderr, "LoadLibrary(%s) failed: %lu\n", argv[1], (unsigned long)GetLastError());
        return 1;
    }
    list_packages = (__typeof__(ListPackages)*)(void*)find(library, "ListPackages");
    get_component_info = (__typeof__(GetComponentInfo)*)(void*)find(library, "GetComponentInfo");
    new_configuration = (__typeof__(NewConfiguration)*)(void*)find(library, "NewConfiguration");
    install = (__typeof__(Install)*)(void*)find(library, "Install");
    destroy_configuration =
        (__typeof__(DestroyConfiguration)*)(void*)find(library, "DestroyConfiguration");
    if (failures == 0) {
        if (argc == 3) {
            check_converted(argv[2]);
        } else {
            CHECK(list_packages("", "", packages, 8) == 0);
        }
    }
    FreeLibrary(library);
    if (failures != 0) {
        fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    printf("load_library_check: passed\n");
    return 0;
}
