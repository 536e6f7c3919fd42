/* SPDX-License-Identifier: Apache-2.0 */
/* rtplan extension interface: plans, explanations and error details as JSON documents.
 * Exported by librtplan beside the 33 functions of rtplan.h; same catalogue, same process.
 */
#ifndef RTPLAN_RTPLAN_EXT_H
#define RTPLAN_RTPLAN_EXT_H

/*
 * Conventions (in addition to those of rtplan.h, whose handles and codes are used here)
 *
 * 1. Names. Every function of this header starts with "rtplan_"; none of the 33 functions
 *    of rtplan.h changes its behaviour because these exist.
 *
 * 2. Documents. Each function answers with one JSON document (RFC 8259 text, one object)
 *    whose shape is given in doc/explain.md and, as a JSON Schema, in
 *    doc/rtplan-ext.schema.json. Every document has the members "document" (its kind) and
 *    "schemaVersion" (1 for this header).
 *
 * 3. Buffer rule (the snprintf convention). The caller passes out and size. The function
 *    returns the length of the whole document in bytes, without the terminating NUL, also
 *    when it does not fit. When length < size the document and a NUL are written to
 *    out[0..length]; otherwise nothing is written to out. out may be null when size is 0:
 *    the call then only measures (call once with size 0, allocate length + 1, call again).
 *    The document of a call depends only on the library's state, so the second call of the
 *    same question gives the same length unless something changed in between.
 *
 * 4. Results. A non-negative result is the document length (rule 3); a refused plan is
 *    still a document and returns its length: its verdict and RTPLAN_* code are inside it.
 *    A negative result is an RTPLAN_* code of rtplan.h and means that no document was
 *    made: RTPLAN_INVALID_ARGUMENTS (-1) for a rejected argument (a null configuration, a
 *    null out with size > 0, a negative size or count, a handle the library did not issue,
 *    one of the wrong kind or of another configuration); RTPLAN_INTERNAL_ERROR (-17) for
 *    memory exhaustion or another internal failure (also for a document longer than
 *    INT32_MAX bytes). Argument checks come first and change nothing. No exception crosses
 *    the interface.
 *
 * 5. Text. All strings of a document are UTF-8. The library's texts are 8-bit bytes as
 *    they came from CDF files and callers; a text that is not valid UTF-8 is written with
 *    each byte that is not part of a valid UTF-8 sequence mapped to the code point of the
 *    same value (byte 0xE9 becomes U+00E9), and the object that holds it gains, beside the
 *    member "<member>", a member "<member>Bytes" with the exact original bytes of the
 *    whole text as lower-case hex digits (two a byte). Nothing is lost; valid texts get no
 *    such member. The rtplan tool's --json output uses the same mapping.
 *
 * 6. Nothing changes. rtplan_plan_change, rtplan_why, rtplan_why_not and
 *    rtplan_what_breaks work on private copies of the configuration; the caller's
 *    configuration (its components, files, INI documents, queued actions, stack and stack
 *    listing) and the caller's files stay as they were. Trial output goes to a private
 *    scratch folder that is removed before the call returns. The catalogue's stack
 *    objects keep the results of the most recent stack listing (as after
 *    ListSoftwareStacks): a plan with a stack lists the stacks for its copy, which has the
 *    same target description as the caller's configuration and so gives the same results.
 *
 * 7. Threads. As for rtplan.h: nothing is locked and the caller must not call into the
 *    library from two threads at once. The last-error record (rule 8) is kept per thread.
 *
 * 8. Last error. Every export that fails (returns a negative code, or, for
 *    NewConfiguration, null; AddPackages and FindPackages when they add nothing because a
 *    file or folder cannot be read), the 33 of rtplan.h included, records in its thread
 *    what went wrong: the function, the code, and in words the operation, the path, the
 *    system's error text and any limit that was hit (such as the 1 MiB limit of a
 *    configuration file). rtplan_last_error reads it. A successful call leaves the record
 *    as it was; rtplan_last_error itself never changes it. The results of the 33 exports
 *    are exactly those documented in rtplan.h.
 */

#include <stdint.h>

#include "rtplan.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Plans a change without carrying it out: what Install, Uninstall, Change or
 * ApplySoftwareStackWithAddons would do to configuration, as a "plan" document.
 *
 * configuration:   the target (not changed; convention 6).
 * uninstall:       installed components of configuration to remove; uninstallCount
 *                  entries are read, null entries skipped. May be null when the count is 0.
 * install:         catalogue packages to install; installCount entries, null ones skipped.
 *                  May be null when the count is 0.
 * stack:           a catalogue stack to apply, or null. A stack excludes the two lists:
 *                  a stack together with a non-empty uninstall or install list (counting
 *                  only non-null entries) is RTPLAN_INVALID_ARGUMENTS.
 * addons:          catalogue packages chosen as add-ons of stack; addonCount entries, null
 *                  ones skipped. Add-ons without a stack are RTPLAN_INVALID_ARGUMENTS.
 * out, size:       the document (conventions 3 and 5).
 *
 * The request runs through the same routines as the change itself, on a copy of
 * configuration, and through a trial target output into a private scratch folder, so an
 * output failure (for example the 1 MiB configuration file limit) is reported exactly as
 * the change would report it. The document holds the verdict and RTPLAN_* code, the
 * change as a diff with the reason of each entry as a chain back to the request, the stack
 * dropped or set, the target files sent and deleted and the INI documents changed, and for
 * a refusal the explanation tree and the fixes the planner has checked (each with the plan
 * it gives); a refusal without a possible fix says so. An empty request (no stack, no
 * non-null entry) gives an accepted plan with an empty diff and no output.
 *
 * Returns the document length, or RTPLAN_INVALID_ARGUMENTS, RTPLAN_INTERNAL_ERROR. */
RTPLAN_EXPORT int32_t rtplan_plan_change(RtConfiguration* configuration, RtComponent** uninstall,
                                         int32_t uninstallCount, RtComponent** install,
                                         int32_t installCount, RtStack* stack, RtComponent** addons,
                                         int32_t addonCount, char* out, int32_t size);

/* Why is a component installed: a "why" document with every chain of installed
 * components that need it, from a Visible root down to it, each link with the dependency
 * kind (loose, strict, exact) and its version bound. A Visible component is a root of its
 * own ("requested"); a Hidden or System component that nothing needs says so.
 *
 * configuration: the target (not changed).
 * component:     an installed component of configuration, or a catalogue package (then
 *                the installed component of its name is explained; "installed": false
 *                when there is none).
 * out, size:     the document (conventions 3 and 5).
 *
 * Returns the document length, or RTPLAN_INVALID_ARGUMENTS, RTPLAN_INTERNAL_ERROR. */
RTPLAN_EXPORT int32_t rtplan_why(RtConfiguration* configuration, RtComponent* component, char* out,
                                 int32_t size);

/* Why can a package not be installed: a "whyNot" document. It holds the plan verdict of
 * installing package alone and the explanation tree: from the package down to each need
 * that could not be met, every candidate the planner looked at and why it was passed over
 * (processor, device group, OS name, OS version, version outside the bound, Visible and
 * never brought along, not newer than the installed component, replacing an installed
 * component would break its dependent, its own needs unmet), the operating system version
 * required, and the fixes the planner has checked. For a package that can be installed the
 * tree shows how each need is met and "installable" is true.
 *
 * configuration: the target (not changed).
 * package:       a catalogue package.
 * out, size:     the document (conventions 3 and 5).
 *
 * Returns the document length, or RTPLAN_INVALID_ARGUMENTS, RTPLAN_INTERNAL_ERROR. */
RTPLAN_EXPORT int32_t rtplan_why_not(RtConfiguration* configuration, RtComponent* package,
                                     char* out, int32_t size);

/* What does removing a component break: a "whatBreaks" document with everything its
 * removal would take along (Hidden components no longer needed, with the chain that held
 * them) and everything that blocks it (installed dependents, each with the chain from the
 * blocking Visible component down to it), and the removal that would pass (the component
 * together with its dependents), checked by the planner.
 *
 * configuration: the target (not changed).
 * component:     an installed component of configuration.
 * out, size:     the document (conventions 3 and 5).
 *
 * Returns the document length, or RTPLAN_INVALID_ARGUMENTS, RTPLAN_INTERNAL_ERROR. */
RTPLAN_EXPORT int32_t rtplan_what_breaks(RtConfiguration* configuration, RtComponent* component,
                                         char* out, int32_t size);

/* The detail of the last failing export of this thread (convention 8) as a "lastError"
 * document: function, code, code name, message and, in words, the operation, path, the
 * system's error text and the limit that was hit, each null when unknown. Before any
 * failure the document has "function": null and code 0.
 *
 * out, size: the document (conventions 3 and 5).
 *
 * Returns the document length, or RTPLAN_INVALID_ARGUMENTS (null out with size > 0, or a
 * negative size), RTPLAN_INTERNAL_ERROR. Never changes the record it reports. */
RTPLAN_EXPORT int32_t rtplan_last_error(char* out, int32_t size);

/* The reader's findings for one CDF file, without adding anything to the catalogue: a
 * "lint" document with the reader's result code and the findings, each with file, line,
 * severity (error, warning, note), kind and message. A file that cannot be read gives one
 * error finding (kind "io") and the reason in words.
 *
 * path:      the CDF file (non-null, non-empty).
 * out, size: the document (conventions 3 and 5).
 *
 * Returns the document length, or RTPLAN_INVALID_ARGUMENTS, RTPLAN_INTERNAL_ERROR. */
RTPLAN_EXPORT int32_t rtplan_lint_file(const char* path, char* out, int32_t size);

/* One package in full: a "package" document with its description (the fields of
 * GetComponentInfo), its dependencies in the order the CDF file declares them, each with
 * its kind (loose, strict, exact) and version bound, its features, its files (CODEBASE
 * target, file name, version) and its INI settings: per target INI file, the sections with
 * their keys and values in order, exactly as an install merges them (the inline MERGEINI
 * text and the MERGEINI files the package names, read as an install reads them; a named
 * file that cannot be read gives its target with no sections, as for an install).
 *
 * package:   a catalogue package, or an installed component of any configuration (then
 *            "installed" is true, its dependencies are its links, its files the target
 *            files it owns, without file name, and its INI settings those it was
 *            installed with).
 * out, size: the document (conventions 3 and 5).
 *
 * Returns the document length, or RTPLAN_INVALID_ARGUMENTS, RTPLAN_INTERNAL_ERROR. */
RTPLAN_EXPORT int32_t rtplan_package(RtComponent* package, char* out, int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* RTPLAN_RTPLAN_EXT_H */
