/* SPDX-License-Identifier: Apache-2.0 */
/* A caller written in plain C: links against the shared library and checks the message
 * lookup, the argument-check order of the validation exports and handle rejection. */
#include <stdio.h>
#include <string.h>

#include "rtplan.h"

static int failures = 0;

#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

/* Fills n bytes with '#'. */
static void fill(char* buffer, size_t n) { memset(buffer, '#', n); }

/* True when bytes [from, n) all hold '#'. */
static int untouched_from(const char* buffer, size_t from, size_t n) {
    size_t i;
    for (i = from; i < n; ++i) {
        if (buffer[i] != '#') return 0;
    }
    return 1;
}

static void error_lookup(void) {
    char buffer[128];
    static const char* const messages[16] = {
        "",
        "One or more arguments are invalid",
        "Can not uninstall because there are dependencies.",
        "Can't install multiple packages of the same component",
        "Can not install because other components are required.",
        "Component can not work on this device.",
        "Component does not work on this OS.",
        "OS update is required.",
        "File I/O error.",
        "Configuration file is corrupt.",
        "Internal buffer overflow.",
        "Unsupported format version.",
        "Invalid software stack given.",
        "Incomplete software stack defined",
        "Software stack misses some local packages",
        "Requested add-on is not valid for install",
    };
    int32_t code;

    /* Every message, copied without terminator. */
    for (code = 0; code >= -15; --code) {
        size_t length = strlen(messages[-code]);
        fill(buffer, sizeof buffer);
        ErrorLookup(code, buffer, (int32_t)sizeof buffer);
        CHECK(memcmp(buffer, messages[-code], length) == 0);
        CHECK(untouched_from(buffer, length, sizeof buffer));
    }

    /* A short buffer receives the first size bytes only. */
    fill(buffer, sizeof buffer);
    ErrorLookup(RTPLAN_DUPLICATE_COMPONENT, buffer, 5);
    CHECK(memcmp(buffer, "Can't", 5) == 0);
    CHECK(untouched_from(buffer, 5, sizeof buffer));

    /* Code 0 copies nothing; codes without a message and sizes <= 0 leave the buffer. */
    fill(buffer, sizeof buffer);
    ErrorLookup(RTPLAN_OK, buffer, 10);
    ErrorLookup(RTPLAN_ADDON_NOT_IN_STACK, buffer, 10);
    ErrorLookup(RTPLAN_INTERNAL_ERROR, buffer, 10);
    ErrorLookup(1, buffer, 10);
    ErrorLookup(RTPLAN_INVALID_ARGUMENTS, buffer, 0);
    ErrorLookup(RTPLAN_INVALID_ARGUMENTS, buffer, -5);
    CHECK(untouched_from(buffer, 0, sizeof buffer));
    ErrorLookup(RTPLAN_INVALID_ARGUMENTS, NULL, 10);
}

static void validation_order(void) {
    RtComponent* entries[1] = {NULL};
    RtConfiguration* configuration = NewConfiguration("", "", "");
    char problems[16];

    CHECK(configuration != NULL);

    /* A count of 0 succeeds before any pointer is looked at. */
    CHECK(ValidateInstall(NULL, NULL, 0, NULL, 0) == RTPLAN_OK);
    CHECK(ValidateUnInstall(NULL, NULL, 0, NULL, 0) == RTPLAN_OK);
    CHECK(Install(NULL, NULL, 0, NULL, 0, NULL, 0) == RTPLAN_OK);
    /* Then a null configuration or array is rejected. */
    CHECK(ValidateInstall(NULL, entries, 1, NULL, 0) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(ValidateInstall(configuration, NULL, 1, NULL, 0) == RTPLAN_INVALID_ARGUMENTS);

    /* Change and ValidateChange: array checks, then both counts 0, then configuration. */
    CHECK(ValidateChange(NULL, NULL, 1, NULL, 0, NULL, 0, NULL, 0) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(ValidateChange(NULL, NULL, 0, NULL, 1, NULL, 0, NULL, 0) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(ValidateChange(NULL, NULL, 0, NULL, 0, NULL, 0, NULL, 0) == RTPLAN_OK);
    CHECK(ValidateChange(NULL, entries, 1, NULL, 0, NULL, 0, NULL, 0) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(Change(NULL, NULL, 0, NULL, 0, NULL, 0, NULL, 0, NULL, 0) == RTPLAN_OK);

    /* Null entries are skipped: an array of nulls is an empty request. */
    fill(problems, sizeof problems);
    CHECK(ValidateInstall(configuration, entries, 1, problems, (int32_t)sizeof problems) ==
          RTPLAN_OK);

    CHECK(DestroyConfiguration(configuration) == RTPLAN_OK);
}

static void handles(void) {
    struct {
        char bytes[64];
    } not_a_handle;
    RtComponent* results[4];
    RtStack* current = NULL;
    RtStack* stacks[4];
    char buffer[16];
    RtConfiguration* configuration = NewConfiguration("PPC4", "Nimbus", "13.1");

    memset(&not_a_handle, 0, sizeof not_a_handle);
    CHECK(configuration != NULL);
    CHECK(ListComponents(configuration, results, 4) == 0);
    CHECK(NewConfiguration(NULL, "", "") == NULL);

    /* Addresses the library never issued are rejected, not dereferenced. */
    CHECK(ListComponents((RtConfiguration*)&not_a_handle, results, 4) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(GetComponentInfo((RtComponent*)&not_a_handle, buffer, 8) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(GetSoftwareStackInfo((RtStack*)&not_a_handle, buffer, 8) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(GetSectionInfo((RtSection*)&not_a_handle, buffer, 8) == RTPLAN_INVALID_ARGUMENTS);
    /* A configuration is not a component. */
    CHECK(GetComponentInfo((RtComponent*)configuration, buffer, 8) == RTPLAN_INVALID_ARGUMENTS);

    CHECK(DestroyConfiguration(configuration) == RTPLAN_OK);
    /* A destroyed configuration is no longer a handle. */
    CHECK(ListSoftwareStacks(configuration, &current, stacks, 4, 1) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(DestroyConfiguration(configuration) == RTPLAN_INVALID_ARGUMENTS);
    CHECK(DestroyConfiguration(NULL) == RTPLAN_INVALID_ARGUMENTS);
}

int main(void) {
    error_lookup();
    validation_order();
    handles();
    if (failures != 0) {
        fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    return 0;
}
