/* SPDX-License-Identifier: Apache-2.0 */
/* rtplan: plans software installations on remote real-time targets.
 * The complete C interface of librtplan: result codes, opaque handles and the 33 exports.
 */
#ifndef RTPLAN_RTPLAN_H
#define RTPLAN_RTPLAN_H

/*
 * Conventions
 *
 * 1. Handles. The caller never sees a structure; it holds pointers that the library handed
 *    out and passes them back unchanged.
 *    - RtConfiguration: one target's software. Made by NewConfiguration or
 *      LoadConfiguration, released only by DestroyConfiguration. Configurations that are
 *      never destroyed are not released.
 *    - RtComponent: a package of the process-wide catalogue or a component installed in a
 *      configuration. Package handles stay valid until the library is unloaded (the
 *      catalogue only grows). Component handles die with their configuration, or when
 *      Uninstall, Change, UninstallAll or a stack apply removes that component.
 *      Exports that take "a component" accept either kind; those that need one kind say so.
 *    - RtStack: a software stack of the catalogue, or the current stack of a
 *      configuration; valid as long as its holder.
 *    - RtSection: a section of the catalogue or of a configuration; valid as long as its
 *      holder.
 *    A handle the library did not issue, one that is no longer alive, one of the wrong
 *    kind, or a component, stack or section of another configuration than the one passed,
 *    is rejected with RTPLAN_INVALID_ARGUMENTS and never dereferenced.
 *
 * 2. Results. Every export returns an int32_t except NewConfiguration (a handle) and
 *    ErrorLookup (nothing): 0 is success, a positive value is the count of a listing, a
 *    negative value is one of the RTPLAN_* codes below. Argument checks come first; a
 *    rejected call returns RTPLAN_INVALID_ARGUMENTS (-1) and changes nothing. A size or
 *    count is "missing" when it is 0. A negative size of a buffer an export requires, or
 *    a negative count of a result array (ListSoftwareStacks excepted), is rejected too;
 *    an optional output (such as a problems text or a blockers array) with a size or
 *    count <= 0 is not used; an input array with a negative count supplies no entry. A
 *    null string that an export does not otherwise test is rejected, and so is a null
 *    script buffer with a size > 0 of the change and stack-apply exports (after their
 *    count-0 rule, before any work). A null script buffer with a size <= 0 asks for no
 *    path: the change is carried out, nothing is copied and RTPLAN_BUFFER_OVERFLOW is
 *    returned where the path would have been (a refused change returns its own code and
 *    fills its problems as usual). No exception or internal failure crosses the
 *    interface: memory exhaustion and other internal failures return
 *    RTPLAN_INTERNAL_ERROR and leave the configuration usable; a change or stack apply
 *    that fails so leaves it exactly as it was (current stack included) and no output
 *    file behind, and a failed LoadConfiguration leaves its file alone. Exhausted memory
 *    is never taken for a missing or empty file. ErrorLookup turns a code into its
 *    message; nothing is logged.
 *
 * 3. Buffers. Strings are NUL-terminated 8-bit byte strings, passed through unconverted.
 *    Text goes back into a caller buffer (pointer and size) by one of four conventions:
 *    a. padded text: the buffer must hold size + 1 bytes. Bytes 0..size-1 are filled with
 *       spaces and a NUL is written at byte size; then min(length, size - 1) bytes of the
 *       text are copied to the start, without terminator. The text fits when
 *       length < size; otherwise the export returns RTPLAN_BUFFER_OVERFLOW.
 *    b. raw text: when length < size exactly length bytes are copied to the start, with no
 *       terminator and no padding; otherwise nothing is copied and RTPLAN_BUFFER_OVERFLOW
 *       is returned. Zero-fill the buffer first to receive a terminated string.
 *    c. pair list: one line per conflict pair, "name TAB version TAB title TAB name TAB
 *       version TAB title" (what is needed, then who needs or blocks it). After each line
 *       the byte that follows is turned into a line feed unless it is NUL, so a
 *       space-filled buffer receives one pair a line and a zero-filled one receives the
 *       lines run together. A line that does not fit stops the writing; earlier lines stay.
 *    d. handle arrays: a caller array of handle pointers with a count. "overflow":
 *       RTPLAN_BUFFER_OVERFLOW as soon as one more handle would be needed (the first count
 *       handles are stored); "truncate": the first count handles are stored and the rest
 *       dropped silently; "consumed": the array is an input that the export reads and
 *       clears. Input arrays are read for their first count entries, null entries skipped.
 *
 * 4. Threads. Nothing is locked. The catalogue is shared by all configurations; the caller
 *    must not call into the library from two threads at once.
 *
 * 5. Start-up. Before the first export of a process does its own work, the library converts
 *    the stack images of the folder named by the environment variable RTPLAN_IMAGE_FOLDER
 *    (unset, empty or longer than 255 bytes: nothing is done) by running
 *    <images>/Utilities/kestrel/kestrel -r "<images>" "<output>" and waiting for it, where
 *    <output> is Vantorix/kestrel below $RTPLAN_DATA_FOLDER (default /var/lib); then it
 *    fills the catalogue from the image folder and the output folder, in that order. A
 *    failure of any of this never makes a call fail.
 */

#include <stdint.h>

#if defined(_WIN32)
#if defined(RTPLAN_BUILDING_LIBRARY)
#define RTPLAN_EXPORT __declspec(dllexport)
#else
#define RTPLAN_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define RTPLAN_EXPORT __attribute__((visibility("default")))
#else
#define RTPLAN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes, with the message ErrorLookup copies for each:
 *    0  RTPLAN_OK                           ""
 *   -1  RTPLAN_INVALID_ARGUMENTS            "One or more arguments are invalid"
 *   -2  RTPLAN_HAS_DEPENDENTS               "Can not uninstall because there are dependencies."
 *   -3  RTPLAN_DUPLICATE_COMPONENT          "Can't install multiple packages of the same component"
 *   -4  RTPLAN_MISSING_REQUIRED             "Can not install because other components are
 *                                            required."
 *   -5  RTPLAN_WRONG_DEVICE                 "Component can not work on this device."
 *   -6  RTPLAN_WRONG_OS                     "Component does not work on this OS."
 *   -7  RTPLAN_OS_UPDATE_REQUIRED           "OS update is required."
 *   -8  RTPLAN_FILE_IO_ERROR                "File I/O error."
 *   -9  RTPLAN_CORRUPT_CONFIGURATION        "Configuration file is corrupt."
 *  -10  RTPLAN_BUFFER_OVERFLOW              "Internal buffer overflow."
 *  -11  RTPLAN_UNSUPPORTED_FORMAT_VERSION   "Unsupported format version."
 *  -12  RTPLAN_INVALID_STACK                "Invalid software stack given."
 *  -13  RTPLAN_INCOMPLETE_STACK             "Incomplete software stack defined"
 *  -14  RTPLAN_STACK_MISSING_PACKAGES       "Software stack misses some local packages"
 *  -15  RTPLAN_ADDON_NOT_VALID              "Requested add-on is not valid for install"
 *  -16  RTPLAN_ADDON_NOT_IN_STACK           (no message) a requested add-on is not one of the
 *                                           stack's valid add-ons; stack verification and
 *                                           apply only, with no problem line. Named so that
 *                                           callers can test for it, but ErrorLookup has no
 *                                           message for it and leaves the buffer untouched
 *  -17  RTPLAN_INTERNAL_ERROR               (no message) memory exhausted, or another failure
 *                                           inside the library that has no code of its own; the
 *                                           configuration passed stays usable
 */
#define RTPLAN_OK 0
#define RTPLAN_INVALID_ARGUMENTS (-1)
#define RTPLAN_HAS_DEPENDENTS (-2)
#define RTPLAN_DUPLICATE_COMPONENT (-3)
#define RTPLAN_MISSING_REQUIRED (-4)
#define RTPLAN_WRONG_DEVICE (-5)
#define RTPLAN_WRONG_OS (-6)
#define RTPLAN_OS_UPDATE_REQUIRED (-7)
#define RTPLAN_FILE_IO_ERROR (-8)
#define RTPLAN_CORRUPT_CONFIGURATION (-9)
#define RTPLAN_BUFFER_OVERFLOW (-10)
#define RTPLAN_UNSUPPORTED_FORMAT_VERSION (-11)
#define RTPLAN_INVALID_STACK (-12)
#define RTPLAN_INCOMPLETE_STACK (-13)
#define RTPLAN_STACK_MISSING_PACKAGES (-14)
#define RTPLAN_ADDON_NOT_VALID (-15)
#define RTPLAN_ADDON_NOT_IN_STACK (-16)
#define RTPLAN_INTERNAL_ERROR (-17)

/* Opaque handles (convention 1). */
typedef struct RtConfiguration RtConfiguration;
typedef struct RtComponent RtComponent; /* a catalogue package or an installed component */
typedef struct RtStack RtStack;
typedef struct RtSection RtSection;

/* ---- Catalogue ------------------------------------------------------------------------- */

/* Reads one CDF file and appends its packages, stacks and sections to the catalogue.
 * Returns the number of packages the catalogue gained (0 when the file could not be
 * loaded or path is null). */
RTPLAN_EXPORT int32_t AddPackages(const char* path);

/* Scans a folder and its subfolders for CDF files and adds them all to the catalogue.
 * Returns the number of packages the catalogue gained (0 for a null folder). */
RTPLAN_EXPORT int32_t FindPackages(const char* folder);

/* Lists the catalogue packages for a processor, device class and operating system name
 * (non-null strings; empty matches anything as described by the package rules). Handles
 * go into results (handle arrays, overflow). Returns the number written, or
 * RTPLAN_BUFFER_OVERFLOW when more than count match. -1 for a null results or count 0. */
RTPLAN_EXPORT int32_t ListPackagesWGroup(const char* processor, const char* deviceClass,
                                         const char* os, RtComponent** results, int32_t count);

/* ListPackagesWGroup with an empty device class. */
RTPLAN_EXPORT int32_t ListPackages(const char* processor, const char* os, RtComponent** results,
                                   int32_t count);

/* Describes a package or component in buffer (padded text, size + 1 bytes): ten lines, each
 * ended by a line feed, in this order:
 *    1. name (GUIDs upper-cased)          6. visibility: "visible", "hidden" or "system"
 *    2. title                             7. abstract
 *    3. version text                      8. device classes, joined by ","
 *    4. processors, comma-joined          9. "version_visible" or "version_hidden"
 *    5. OS entries, joined by ",": each  10. oldest compatible version text
 *       the OS name, one space and its
 *       version text ("Nimbus 11.2")
 * Empty fields give empty lines. Returns 0 or RTPLAN_BUFFER_OVERFLOW; -1 for a null component
 * or buffer or size 0. */
RTPLAN_EXPORT int32_t GetComponentInfo(RtComponent* component, char* buffer, int32_t size);

/* Lists the dependencies of a catalogue package in buffer (padded text holding a pair
 * list). Returns the number of dependencies or RTPLAN_BUFFER_OVERFLOW; -1 for a null
 * package or buffer, size 0, or a handle that is not a catalogue package (an installed
 * component is rejected). */
RTPLAN_EXPORT int32_t ListDependencies(RtComponent* package, char* buffer, int32_t size);

/* Lists the features of a package or component in buffer (padded text). Returns the number
 * of features or RTPLAN_BUFFER_OVERFLOW; -1 for a null component or buffer or size 0. */
RTPLAN_EXPORT int32_t GetFeatures(RtComponent* component, char* buffer, int32_t size);

/* Stores the section handles, catalogue sections first, then those of configuration (which
 * may be null), into results (handle arrays, overflow). Returns the number written or
 * RTPLAN_BUFFER_OVERFLOW; -1 for a null results or count 0. */
RTPLAN_EXPORT int32_t GetSections(RtConfiguration* configuration, RtSection** results,
                                  int32_t count);

/* Describes a section in buffer (padded text). Returns the number of features of the
 * section or RTPLAN_BUFFER_OVERFLOW; -1 for a null section or buffer or size 0. */
RTPLAN_EXPORT int32_t GetSectionInfo(RtSection* section, char* buffer, int32_t size);

/* Stores the packages or components linked to component in the given direction into
 * results; processor may be null (taken as empty). Returns the number written, or
 * RTPLAN_BUFFER_OVERFLOW when results is too small. -1 for a null component or results or
 * count 0. */
RTPLAN_EXPORT int32_t GetLinkedComponents(RtComponent* component, int32_t direction,
                                          const char* processor, RtComponent** results,
                                          int32_t count);

/* Finds the packages and installed components of configuration that hang together with
 * component; flags use bits 0, 1 and 2. packages and components are read up to their first
 * null entry and rewritten (handle arrays, consumed). -1 when any pointer is null or any
 * count is 0. */
RTPLAN_EXPORT int32_t FindLinkedComponents(RtComponent* component, RtConfiguration* configuration,
                                           unsigned int flags, RtComponent** packages,
                                           int32_t packageCount, RtComponent** components,
                                           int32_t componentCount);

/* ---- Configuration lifecycle ----------------------------------------------------------- */

/* Makes an empty configuration for a target with the given processor, operating system
 * name and version (non-null strings). The caller owns the result and releases it with
 * DestroyConfiguration. Returns null only when the arguments are rejected or memory is
 * exhausted. */
RTPLAN_EXPORT RtConfiguration* NewConfiguration(const char* processor, const char* osName,
                                                const char* osVersion);

/* Reads a target configuration file into a new configuration, stored in *out; the caller
 * owns it. reset != 0 asks for a configuration reset to empty. Returns 0, or a negative
 * code with *out untouched. -1 for a null out or a null or empty path. */
RTPLAN_EXPORT int32_t LoadConfiguration(const char* path, const char* processor, const char* osName,
                                        const char* osVersion, int32_t reset,
                                        RtConfiguration** out);

/* Sets the target's device group. Returns 0; -1 for a null configuration or group. */
RTPLAN_EXPORT int32_t SetDeviceGroup(RtConfiguration* configuration, const char* group);

/* Gives the current target content of the INI file name (a target path). Returns 0; -1 for a
 * null configuration, a null or empty name, a name holding TAB, CR or LF, or a null or
 * empty text. */
RTPLAN_EXPORT int32_t LoadINIData(RtConfiguration* configuration, const char* name,
                                  const char* text);

/* Releases a configuration and every handle obtained from it. Returns 0; -1 for a null or
 * unknown configuration. */
RTPLAN_EXPORT int32_t DestroyConfiguration(RtConfiguration* configuration);

/* Stores the installed components into results (handle arrays, truncate). Returns the
 * number written; -1 for a null configuration or results or count 0. */
RTPLAN_EXPORT int32_t ListComponents(RtConfiguration* configuration, RtComponent** results,
                                     int32_t count);

/* ---- Validation ------------------------------------------------------------------------ */

/* Checks whether the catalogue packages could be installed, changing nothing. Returns 0 at
 * once for count 0 (before any other check); otherwise 0 or a negative code, with the
 * conflicts written into problems (pair list) when problems is not null and
 * problemsSize > 0. -1 for a null packages or configuration. */
RTPLAN_EXPORT int32_t ValidateInstall(RtConfiguration* configuration, RtComponent** packages,
                                      int32_t count, char* problems, int32_t problemsSize);

/* Checks whether the components of configuration could be removed, changing nothing.
 * Returns 0 at once for count 0; otherwise 0 or a negative code, with the blocking
 * components stored into blockers. -1 for a null components or configuration. */
RTPLAN_EXPORT int32_t ValidateUnInstall(RtConfiguration* configuration, RtComponent** components,
                                        int32_t count, RtComponent** blockers,
                                        int32_t blockerCount);

/* Checks a change (removals of components of configuration and installs of catalogue
 * packages), changing nothing. Checks in order: uninstallCount > 0 with uninstall null,
 * installCount > 0 with install null (-1 each); both counts 0 returns 0; configuration
 * null (-1). Otherwise 0 or a negative code with blockers and problems (pair list) filled. */
RTPLAN_EXPORT int32_t ValidateChange(RtConfiguration* configuration, RtComponent** uninstall,
                                     int32_t uninstallCount, RtComponent** install,
                                     int32_t installCount, RtComponent** blockers,
                                     int32_t blockerCount, char* problems, int32_t problemsSize);

/* ---- Changes --------------------------------------------------------------------------- */

/* Installs catalogue packages into configuration and writes the target output. Returns 0
 * at once for count 0; otherwise 0 with the host path of the action script in script (raw
 * text), RTPLAN_BUFFER_OVERFLOW when the path does not fit (the change is done), or a
 * negative code with problems (pair list) when problems is not null and problemsSize > 0.
 * -1 for a null packages or configuration. */
RTPLAN_EXPORT int32_t Install(RtConfiguration* configuration, RtComponent** packages, int32_t count,
                              char* script, int32_t scriptSize, char* problems,
                              int32_t problemsSize);

/* Removes components of configuration and writes the target output. Returns 0 at once for
 * count 0; otherwise 0 with the script path in script (raw text), or a negative code with
 * the blocking components stored into blockers. -1 for a null components or
 * configuration. */
RTPLAN_EXPORT int32_t Uninstall(RtConfiguration* configuration, RtComponent** components,
                                int32_t count, char* script, int32_t scriptSize,
                                RtComponent** blockers, int32_t blockerCount);

/* Removals and installs in one change; checks in the order of ValidateChange. Returns 0 with
 * the script path in script (raw text), or a negative code with blockers and problems
 * filled. */
RTPLAN_EXPORT int32_t Change(RtConfiguration* configuration, RtComponent** uninstall,
                             int32_t uninstallCount, RtComponent** install, int32_t installCount,
                             RtComponent** blockers, int32_t blockerCount, char* problems,
                             int32_t problemsSize, char* script, int32_t scriptSize);

/* Removes every installed component and writes the target output. Returns 0 with the script
 * path in script (raw text), RTPLAN_BUFFER_OVERFLOW, or a negative code from the change. -1
 * for a null configuration. */
RTPLAN_EXPORT int32_t UninstallAll(RtConfiguration* configuration, char* script,
                                   int32_t scriptSize);

/* Writes into buffer the lower-cased target paths of the INI files that the given packages
 * or components merge data into, sorted and without duplicates, one a line as in the pair
 * list convention. Returns 0 for count 0 or a null buffer (nothing written), otherwise 0 or
 * RTPLAN_BUFFER_OVERFLOW (the names before the first that does not fit stay). -1 for a null
 * components array. */
RTPLAN_EXPORT int32_t ListINIFiles(RtComponent** components, int32_t count, char* buffer,
                                   int32_t size);

/* ---- Software stacks ------------------------------------------------------------------- */

/* Stores the configuration's current stack (possibly null) in *current and the stacks
 * offered for it (all != 0: every catalogue stack) into results (handle arrays, truncate).
 * Returns the number written; -1 for a null configuration, current or results or count 0.
 * A negative count is not rejected: the stacks are listed and *current stored, no handle
 * is written and 0 is returned. */
RTPLAN_EXPORT int32_t ListSoftwareStacks(RtConfiguration* configuration, RtStack** current,
                                         RtStack** results, int32_t count, int32_t all);

/* Describes a stack in buffer (padded text). Returns 0 or RTPLAN_BUFFER_OVERFLOW; -1 for a
 * null stack or buffer or size 0. */
RTPLAN_EXPORT int32_t GetSoftwareStackInfo(RtStack* stack, char* buffer, int32_t size);

/* Reports the add-ons of a listed stack: the valid ones into addons (handle arrays,
 * truncate), why the invalid ones are invalid into text1 and what the valid ones need into
 * text2 (pair lists, when not null and size > 0). configuration is checked but not used.
 * Returns the number of valid add-ons; -1 for a null configuration or stack. */
RTPLAN_EXPORT int32_t GetAddonInformation(RtConfiguration* configuration, RtStack* stack,
                                          RtComponent** addons, int32_t addonCount, char* text1,
                                          int32_t size1, char* text2, int32_t size2);

/* Verifies that stack and the requested add-ons (catalogue packages) can be applied to
 * configuration, changing nothing. The components that would be removed go into first and
 * the packages the stack requires into second (handle arrays, truncate, each when not null
 * with count > 0); the problems into problems (pair list). Returns the verification's code;
 * -1 for a null configuration or stack. */
RTPLAN_EXPORT int32_t VerifySoftwareStackWithAddons(RtConfiguration* configuration, RtStack* stack,
                                                    RtComponent** first, int32_t firstCount,
                                                    RtComponent** second, int32_t secondCount,
                                                    RtComponent** addons, int32_t addonCount,
                                                    char* problems, int32_t problemsSize);

/* VerifySoftwareStackWithAddons with no add-ons. */
RTPLAN_EXPORT int32_t VerifySoftwareStack(RtConfiguration* configuration, RtStack* stack,
                                          RtComponent** first, int32_t firstCount,
                                          RtComponent** second, int32_t secondCount, char* problems,
                                          int32_t problemsSize);

/* Makes the software of configuration exactly the stack plus the requested add-ons and
 * writes the target output. Returns 0 with the script path in script (raw text),
 * RTPLAN_BUFFER_OVERFLOW when the path does not fit (the change is done), or a negative code
 * with problems (pair list) when problems is not null and problemsSize > 0. -1 for a null
 * configuration or stack. */
RTPLAN_EXPORT int32_t ApplySoftwareStackWithAddons(RtConfiguration* configuration, RtStack* stack,
                                                   RtComponent** addons, int32_t addonCount,
                                                   char* problems, int32_t problemsSize,
                                                   char* script, int32_t scriptSize);

/* ApplySoftwareStackWithAddons with no add-ons. */
RTPLAN_EXPORT int32_t ApplySoftwareStack(RtConfiguration* configuration, RtStack* stack,
                                         char* problems, int32_t problemsSize, char* script,
                                         int32_t scriptSize);

/* ---- Messages -------------------------------------------------------------------------- */

/* Copies the message of code (0 to -15) to the start of buffer: min(length, size) bytes, no
 * terminator, no padding. A null buffer, size <= 0 or any other code leaves the buffer
 * untouched. */
RTPLAN_EXPORT void ErrorLookup(int32_t code, char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* RTPLAN_RTPLAN_H */
