// SPDX-License-Identifier: Apache-2.0
// The 33 C exports and the rtplan_ extension exports: argument and handle checks, then one call
// into the internal function of the export, with every exception turned into a result code. No
// other logic lives here.
#include <cstdint>
#include <string_view>

#include "interface/buffer_conventions.h"
#include "interface/error_lookup.h"
#include "interface/explain_exports.h"
#include "interface/last_error.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "interface/startup.h"
#include "model/component.h"
#include "model/component_base.h"
#include "model/handle_registry.h"
#include "model/package.h"
#include "model/result_code.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "platform/failure_detail.h"
#include "platform/line_ends.h"
#include "rtplan.h"
#include "rtplan_ext.h"

namespace {

using rtplan::interface::ComponentList;
using rtplan::interface::ItemList;
using rtplan::interface::PackageList;
using rtplan::model::ComponentBase;
using rtplan::model::FindHandle;
using rtplan::model::HandleEntry;
using rtplan::model::HandleKind;
using rtplan::model::ResultCode;
using rtplan::target::Configuration;

// Each code is cast once to the int32_t that the exports return, so a body can return it beside
// counts and the results of internal calls.
constexpr int32_t kRejected = static_cast<int32_t>(ResultCode::InvalidArguments);
constexpr int32_t kInternalError = static_cast<int32_t>(ResultCode::InternalError);
// Unlike the two codes above, this one is never returned from here. GuardedCount and
// GuardedDocument only record it for rtplan_last_error, while the caller still gets the count or
// the document result.
constexpr int32_t kFileIoError = static_cast<int32_t>(ResultCode::FileIoError);

// ---- the one place where internal results become C results --------------------------

int32_t ToResult(int32_t value) { return value; }
// Overload resolution picks this one when a body or an internal call yields the enum instead of a
// number. The attribute keeps the build quiet when no call selects it.
[[maybe_unused]] int32_t ToResult(ResultCode code) { return rtplan::interface::ToInt(code); }

// Runs the body of an export. Nothing thrown inside (memory exhaustion included) crosses
// the interface: it becomes InternalError. The start-up conversion of stack images runs
// first, once per process, so that it is complete before any export does its own work.
template <typename Body>
int32_t Guarded(const char* name, Body&& body) {
    // Comes before the note is cleared, so whatever start-up may have noted is wiped as well and
    // is not taken for a failure of this export.
    rtplan::interface::EnsureStartupDone();
    // The note has to be cleared before the body and left alone after it: GuardedCount and
    // GuardedDocument read it once this function has returned. Without this line a note from an
    // earlier call would be charged to the current one.
    rtplan::platform::ClearNotedFailure();
    int32_t result = kInternalError;
    try {
        // The lambdas passed in this file declare int32_t as their return type, so mixed return
        // statements in one body agree on a single type before ToResult sees the value.
        result = ToResult(body());
    } catch (...) {
        // Only the code is set here. Recording is left to the shared test below, so a thrown
        // failure and a returned one take the same way out.
        result = kInternalError;
    }
    // Every failing export leaves the detail of its failure for rtplan_last_error.
    if (result < 0) rtplan::interface::RecordExportFailure(name, result);
    // A result of 0 or more leaves the record untouched, so this function does not erase the
    // detail of an earlier failure when a later call succeeds.
    return result;
}

// AddPackages and FindPackages report a file or folder they could not read only as a
// count of 0; the detail noted on the way is kept all the same.
template <typename Body>
int32_t GuardedCount(const char* name, Body&& body) {
    // A negative result has already been recorded inside Guarded, under the code it carries. The
    // test below therefore looks at 0 alone and does not overwrite that record.
    const int32_t result = Guarded(name, body);
    // Two cases share the count 0. With a note, the file failure is recorded and the caller still
    // sees 0; without one, nothing is recorded. A count of 3 with a note records nothing either,
    // since something was added or found.
    if (result == 0 && rtplan::platform::NotedFailure() != nullptr)
        rtplan::interface::RecordExportFailure(name, kFileIoError);
    // The count goes back unchanged, so a caller that wants to tell an unreadable path from an
    // empty result has to ask rtplan_last_error.
    return result;
}

// The documents of a plan report an output failure inside them; the detail is kept for
// rtplan_last_error all the same, as the change itself would keep it.
template <typename Body>
int32_t GuardedDocument(const char* name, Body&& body) {
    // Guarded records results below 0 and the test below handles those from 0 up, so one call
    // records at most one failure.
    const int32_t result = Guarded(name, body);
    // Wider than the test in GuardedCount, which accepts only 0: a document call can succeed with
    // a positive result and still have noted a failure on the way, so each non-negative result is
    // looked at.
    if (result >= 0 && rtplan::platform::NotedFailure() != nullptr)
        rtplan::interface::RecordExportFailure(name, kFileIoError);
    return result;
}

// ---- handle checks ---------------------------------------------------------------------
// Each returns the object behind a handle, or null when the handle is null, not live, of
// the wrong kind, or held by another configuration than the one required.

const HandleEntry* LiveEntry(const void* handle) {
    // The handle serves only as a lookup key here. The checks below do not read through the
    // pointer; they decide from the registry entry whether it may be cast at all, so a stale or
    // foreign address ends as null when it has no entry.
    return handle == nullptr ? nullptr : FindHandle(handle);
}

// The handle is the address of the object itself, not an index, so the kind stored in the entry is
// what makes the cast below valid. The result is non-const because several exports change the
// configuration; the ones that only read assign it to a const pointer.
Configuration* AsConfiguration(RtConfiguration* handle) {
    const HandleEntry* entry = LiveEntry(handle);
    if (entry == nullptr || entry->kind != HandleKind::Configuration) return nullptr;
    return reinterpret_cast<Configuration*>(handle);
}

// A catalogue package or an installed component of any configuration.
const ComponentBase* AsAnyComponent(RtComponent* handle) {
    // The owner is not compared, so exports built on this check need no configuration argument to
    // accept an installed component.
    const HandleEntry* entry = LiveEntry(handle);
    if (entry == nullptr ||
        (entry->kind != HandleKind::Package && entry->kind != HandleKind::Component)) {
        return nullptr;
    }
    // Handles of both kinds are read as the address of the ComponentBase part. Code that hands out
    // such handles has to make them from that same base address, or this cast would point at the
    // wrong place.
    return reinterpret_cast<const ComponentBase*>(handle);
}

// Stricter than AsAnyComponent: an installed component is refused even though its handle has the
// same C type, RtComponent. This keeps component handles out of install and add-on lists.
const rtplan::model::Package* AsPackage(RtComponent* handle) {
    const HandleEntry* entry = LiveEntry(handle);
    if (entry == nullptr || entry->kind != HandleKind::Package) return nullptr;
    // The cast goes in two steps on purpose: first back to the base type the handle stands for,
    // then down with static_cast, which applies any offset between base and derived class.
    // Reinterpreting straight to Package would skip that adjustment.
    return static_cast<const rtplan::model::Package*>(
        reinterpret_cast<const ComponentBase*>(handle));
}

// An installed component held by configuration.
rtplan::model::Component* AsComponentOf(RtComponent* handle, const Configuration* configuration) {
    // Callers pass a configuration that AsConfiguration has already accepted. With configurations
    // A and B both live, a component owned by A resolves when A is passed and gives null when B is
    // passed, so one configuration cannot be changed through the components of another.
    const HandleEntry* entry = LiveEntry(handle);
    if (entry == nullptr || entry->kind != HandleKind::Component ||
        entry->owner != static_cast<const void*>(configuration)) {
        return nullptr;
    }
    // Same two-step cast as in AsPackage, but without const, since the lists of components to
    // remove are built from these pointers.
    return static_cast<rtplan::model::Component*>(reinterpret_cast<ComponentBase*>(handle));
}

// A catalogue package, or a component held by configuration.
const ComponentBase* AsPackageOrComponentOf(RtComponent* handle,
                                            const Configuration* configuration) {
    // The package check comes first and takes no account of the configuration. Only its null or
    // non-null answer is used; the pointer returned is the base one, the common type of both
    // branches. A null handle fails both checks and gives null.
    if (AsPackage(handle) != nullptr) return reinterpret_cast<const ComponentBase*>(handle);
    return AsComponentOf(handle, configuration);
}

// A stack of the catalogue or of any configuration.
const rtplan::model::SoftwareStack* AsAnyStack(RtStack* handle) {
    // Ownership is ignored here, which suits reading the text of a stack. Exports that combine a
    // stack with a configuration use AsStackFor instead.
    const HandleEntry* entry = LiveEntry(handle);
    if (entry == nullptr || entry->kind != HandleKind::Stack) return nullptr;
    return reinterpret_cast<const rtplan::model::SoftwareStack*>(handle);
}

// A stack of the catalogue or of configuration.
const rtplan::model::SoftwareStack* AsStackFor(RtStack* handle,
                                               const Configuration* configuration) {
    // An entry without an owner stands for a stack of the catalogue and fits each configuration.
    // One with an owner fits only that owner: a stack of A used together with B gives null, and
    // the export rejects the call.
    const HandleEntry* entry = LiveEntry(handle);
    if (entry == nullptr || entry->kind != HandleKind::Stack ||
        (entry->owner != nullptr && entry->owner != static_cast<const void*>(configuration))) {
        return nullptr;
    }
    return reinterpret_cast<const rtplan::model::SoftwareStack*>(handle);
}

// The kind alone is tested, so a section handle can be looked up without naming the configuration
// it was listed for.
const rtplan::model::Section* AsSection(RtSection* handle) {
    const HandleEntry* entry = LiveEntry(handle);
    if (entry == nullptr || entry->kind != HandleKind::Section) return nullptr;
    return reinterpret_cast<const rtplan::model::Section*>(handle);
}

// ---- input handle arrays ---------------------------------------------------------------
// The first count entries are read (none when the array is null or count <= 0), null
// entries skipped, order kept. False when a non-null entry fails its check.

template <typename List, typename Check>
bool ReadHandles(RtComponent** array, int32_t count, List& out, Check&& check) {
    // A null array counts as an empty list whatever the count says, so (null, 5) succeeds with
    // nothing read. Exports that must refuse that case, such as Install and Change, test for it
    // before they call this.
    if (array == nullptr) return true;
    for (int32_t i = 0; i < count; ++i) {
        // Skipping makes the list shorter than count: {P, null, Q} with count 3 gives two entries,
        // P then Q. Repeated handles are not merged, so {P, P} gives two entries. A negative count
        // never enters the loop.
        if (array[i] == nullptr) continue;
        const auto item = check(array[i]);
        // The list may already hold the entries before the bad one. Callers give up with kRejected
        // at once and drop it, so a partly filled list does not reach an internal function.
        if (item == nullptr) return false;
        out.push_back(item);
    }
    return true;
}

// One installed component among the packages makes the whole read fail; it is not skipped the way
// a null entry is.
bool ReadPackages(RtComponent** array, int32_t count, PackageList& out) {
    return ReadHandles(array, count, out, AsPackage);
}

bool ReadComponents(RtComponent** array, int32_t count, const Configuration* configuration,
                    ComponentList& out) {
    // ReadHandles calls its check with the handle alone, so the configuration to compare owners
    // with travels in the capture.
    return ReadHandles(array, count, out, [configuration](RtComponent* handle) {
        return AsComponentOf(handle, configuration);
    });
}

// Packages and installed components may be mixed in one array, and the components may come from
// different configurations.
bool ReadItems(RtComponent** array, int32_t count, ItemList& out) {
    return ReadHandles(array, count, out, AsAnyComponent);
}

// Checks the entries of a consumed array up to its first null one (within count).
template <typename Check>
bool CheckUpToFirstNull(RtComponent** array, int32_t count, Check&& check) {
    // The index is tested before the entry is read, so an array filled to its last place is not
    // overrun. Unlike ReadHandles this stops at null instead of skipping it: in {P, null, X} only
    // P is checked and X may be leftover data. The array itself must not be null; the caller tests
    // that first.
    for (int32_t i = 0; i < count && array[i] != nullptr; ++i) {
        if (!check(array[i])) return false;
    }
    return true;
}

// ---- other argument rules ----------------------------------------------------------------

// A padded-text buffer: present with a size above 0.
bool PaddedBufferOk(const char* buffer, int32_t size) { return buffer != nullptr && size > 0; }

// A padded-text export: the handle and the buffer are checked, the handle resolved to its
// object (null: rejected), then the body runs.
template <typename Handle, typename Resolve, typename Body>
int32_t PaddedTextExport(const char* name, Handle* handle, char* buffer, int32_t size,
                         Resolve resolve, Body body) {
    // The name is a parameter because __func__ evaluated here would give the name of this helper,
    // and rtplan_last_error would then report the wrong export. The lambda may capture by
    // reference since Guarded runs it before returning.
    return Guarded(name, [&]() -> int32_t {
        if (handle == nullptr || !PaddedBufferOk(buffer, size)) return kRejected;
        // The resolver fixes the type of the item, and the body must accept that same type. One
        // template thus serves components, packages, sections and stacks.
        const auto* item = resolve(handle);
        if (item == nullptr) return kRejected;
        return body(item, buffer, size);
    });
}

// A raw-text script buffer: present with a size not negative (0 simply never fits), or
// null with a size of 0 or less, which asks for no path (nothing is ever copied into it).
bool ScriptBufferOk(const char* script, int32_t scriptSize) {
    // Worked cases: (null, 0) and (null, -1) pass and ask for no path, (null, 260) is rejected
    // because a size without a buffer contradicts itself, (buffer, 0) passes, and (buffer, -1) is
    // rejected.
    return script != nullptr ? scriptSize >= 0 : scriptSize <= 0;
}

// Optional outputs: used only when present with a size or count above 0, so the internal
// functions see either a usable output or none (null, 0).
void NormalizeText(char*& buffer, int32_t& size) {
    // Both values are changed together through references, so (buffer, -5) and (null, 80) both
    // become (null, 0). Only the export's own parameters change; the caller's variables keep their
    // values.
    if (buffer == nullptr || size <= 0) {
        buffer = nullptr;
        size = 0;
    }
}

// Same rule for optional arrays of handles. It must run before the internal call, since that call
// receives the raw pair and relies on a null array going with a count of 0.
template <typename Handle>
void NormalizeArray(Handle**& array, int32_t& count) {
    if (array == nullptr || count <= 0) {
        array = nullptr;
        count = 0;
    }
}

// A required result array: present with a count above 0.
template <typename Handle>
bool ResultArrayOk(Handle** array, int32_t count) {
    // Where NormalizeArray quietly drops an unusable output, a failure here makes the export
    // reject the call, because the listing is the whole point of it.
    return array != nullptr && count > 0;
}

}  // namespace

// ==== Catalogue ===========================================================================

int32_t AddPackages(const char* path) {
    // __func__ is evaluated outside the lambda, where it still names the export; inside, it would
    // name the call operator of the lambda. The path goes on as received, with no check at this
    // level.
    return GuardedCount(__func__,
                        [&]() -> int32_t { return rtplan::interface::AddPackagesExport(path); });
}

int32_t FindPackages(const char* folder) {
    return GuardedCount(__func__,
                        [&]() -> int32_t { return rtplan::interface::FindPackagesExport(folder); });
}

int32_t ListPackagesWGroup(const char* processor, const char* deviceClass, const char* os,
                           RtComponent** results, int32_t count) {
    return Guarded(__func__, [&]() -> int32_t {
        if (!ResultArrayOk(results, count)) return kRejected;
        // Only null is refused. Empty strings go through, and ListPackages itself depends on that
        // for the device class.
        if (processor == nullptr || deviceClass == nullptr || os == nullptr) return kRejected;
        return rtplan::interface::ListPackagesWGroupExport(processor, deviceClass, os, results,
                                                           count);
    });
}

int32_t ListPackages(const char* processor, const char* os, RtComponent** results, int32_t count) {
    return Guarded(__func__, [&]() -> int32_t {
        if (!ResultArrayOk(results, count)) return kRejected;
        if (processor == nullptr || os == nullptr) return kRejected;
        // Shares the internal function of ListPackagesWGroup and passes an empty device class in
        // place of the missing argument, so a change to that function affects both exports.
        return rtplan::interface::ListPackagesWGroupExport(processor, "", os, results, count);
    });
}

int32_t GetComponentInfo(RtComponent* component, char* buffer, int32_t size) {
    // An installed component is accepted as well as a catalogue package, and no configuration has
    // to be named.
    return PaddedTextExport(__func__, component, buffer, size, AsAnyComponent,
                            rtplan::interface::GetComponentInfoExport);
}

int32_t ListDependencies(RtComponent* package, char* buffer, int32_t size) {
    // AsPackage is the resolver here, so the handle of an installed component is rejected although
    // the C type would allow it.
    return PaddedTextExport(__func__, package, buffer, size, AsPackage,
                            rtplan::interface::ListDependenciesExport);
}

int32_t GetFeatures(RtComponent* component, char* buffer, int32_t size) {
    return PaddedTextExport(__func__, component, buffer, size, AsAnyComponent,
                            rtplan::interface::GetFeaturesExport);
}

int32_t GetSections(RtConfiguration* configuration, RtSection** results, int32_t count) {
    return Guarded(__func__, [&]() -> int32_t {
        if (!ResultArrayOk(results, count)) return kRejected;
        // Null is a valid argument here and reaches the internal function as null. A handle that
        // is given but not live, or of another kind, is rejected and not treated as if none had
        // been passed.
        const Configuration* config = nullptr;
        if (configuration != nullptr) {
            config = AsConfiguration(configuration);
            if (config == nullptr) return kRejected;
        }
        return rtplan::interface::GetSectionsExport(config, results, count);
    });
}

int32_t GetSectionInfo(RtSection* section, char* buffer, int32_t size) {
    return PaddedTextExport(__func__, section, buffer, size, AsSection,
                            rtplan::interface::GetSectionInfoExport);
}

int32_t GetLinkedComponents(RtComponent* component, int32_t direction, const char* processor,
                            RtComponent** results, int32_t count) {
    return Guarded(__func__, [&]() -> int32_t {
        if (component == nullptr || !ResultArrayOk(results, count)) return kRejected;
        const ComponentBase* item = AsAnyComponent(component);
        if (item == nullptr) return kRejected;
        // The processor is optional, and null is replaced by an empty string so that the internal
        // function does not receive a null pointer for it. The direction is handed on unchecked.
        return rtplan::interface::GetLinkedComponentsExport(
            item, direction, processor == nullptr ? "" : processor, results, count);
    });
}

int32_t FindLinkedComponents(RtComponent* component, RtConfiguration* configuration,
                             unsigned int flags, RtComponent** packages, int32_t packageCount,
                             RtComponent** components, int32_t componentCount) {
    return Guarded(__func__, [&]() -> int32_t {
        // Both arrays have to be usable before the entry checks below, which read them without a
        // null test of their own.
        if (component == nullptr || configuration == nullptr ||
            !ResultArrayOk(packages, packageCount) || !ResultArrayOk(components, componentCount)) {
            return kRejected;
        }
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        // The configuration is resolved first because this check compares owners with it. A
        // catalogue package passes with any configuration, a component only with its own.
        const ComponentBase* item = AsPackageOrComponentOf(component, config);
        if (item == nullptr) return kRejected;
        // Both arrays are read as well as handed over for results, so on entry they must hold
        // valid handles up to a null or be full. A caller with nothing to pass in has to put null
        // in the first place; uninitialised memory there would be checked as handles.
        const bool packagesOk = CheckUpToFirstNull(
            packages, packageCount, [](RtComponent* h) { return AsPackage(h) != nullptr; });
        const bool componentsOk = CheckUpToFirstNull(
            components, componentCount,
            [config](RtComponent* h) { return AsComponentOf(h, config) != nullptr; });
        if (!packagesOk || !componentsOk) return kRejected;
        // The raw arrays go on, not filtered lists. Entries behind the first null have not been
        // checked, so the internal function has to stop at that null too.
        return rtplan::interface::FindLinkedComponentsExport(
            item, config, flags, packages, packageCount, components, componentCount);
    });
}

// ==== Configuration lifecycle ===========================================================

RtConfiguration* NewConfiguration(const char* processor, const char* osName,
                                  const char* osVersion) {
    // Guarded works with int32_t results and this export returns a pointer, so its steps are
    // repeated by hand: start-up, clearing the note, catching, recording. A change to the order in
    // Guarded belongs here too.
    rtplan::interface::EnsureStartupDone();
    rtplan::platform::ClearNotedFailure();
    try {
        if (processor == nullptr || osName == nullptr || osVersion == nullptr) {
            // Null is all the caller sees, so the code has to be recorded here; otherwise
            // rtplan_last_error would be the only source of the reason and would not have it.
            rtplan::interface::RecordExportFailure(__func__, kRejected);
            return nullptr;
        }
        return rtplan::interface::ToHandle(
            rtplan::interface::NewConfigurationExport(processor, osName, osVersion));
    } catch (...) {
        rtplan::interface::RecordExportFailure(__func__, kInternalError);
        return nullptr;
    }
}

int32_t LoadConfiguration(const char* path, const char* processor, const char* osName,
                          const char* osVersion, int32_t reset, RtConfiguration** out) {
    return Guarded(__func__, [&]() -> int32_t {
        if (out == nullptr || path == nullptr || path[0] == '\0') return kRejected;
        if (processor == nullptr || osName == nullptr || osVersion == nullptr) return kRejected;
        Configuration* loaded = nullptr;
        // The result goes through ToResult, so the internal function may yield a number or the
        // enum. Any non-zero reset counts as true.
        const int32_t result = ToResult(rtplan::interface::LoadConfigurationExport(
            path, processor, osName, osVersion, reset != 0, &loaded));
        // The caller's variable is written only on full success. After a failure it keeps its
        // earlier value, so callers must go by the result and not by whether *out is null.
        if (result == 0 && loaded != nullptr) *out = rtplan::interface::ToHandle(loaded);
        return result;
    });
}

int32_t SetDeviceGroup(RtConfiguration* configuration, const char* group) {
    return Guarded(__func__, [&]() -> int32_t {
        // An empty group is let through; only null is refused here.
        if (configuration == nullptr || group == nullptr) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        return rtplan::interface::SetDeviceGroupExport(config, group);
    });
}

int32_t LoadINIData(RtConfiguration* configuration, const char* name, const char* text) {
    return Guarded(__func__, [&]() -> int32_t {
        // Both strings have to be non-empty as well as present. The null test stands before the
        // read of the first character, so the order within each condition matters.
        if (configuration == nullptr || name == nullptr || name[0] == '\0') return kRejected;
        if (text == nullptr || text[0] == '\0') return kRejected;
        // An INI target name becomes part of script lines; TAB, CR and LF would split them.
        if (rtplan::platform::HoldsLineBreakOrTab(name)) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        return rtplan::interface::LoadINIDataExport(config, name, text);
    });
}

int32_t DestroyConfiguration(RtConfiguration* configuration) {
    return Guarded(__func__, [&]() -> int32_t {
        if (configuration == nullptr) return kRejected;
        // A handle that is no longer live is stopped by the registry lookup before anything is
        // torn down.
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        return rtplan::interface::DestroyConfigurationExport(config);
    });
}

int32_t ListComponents(RtConfiguration* configuration, RtComponent** results, int32_t count) {
    return Guarded(__func__, [&]() -> int32_t {
        if (configuration == nullptr || !ResultArrayOk(results, count)) return kRejected;
        const Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        return rtplan::interface::ListComponentsExport(config, results, count);
    });
}

// ==== Validation =========================================================================

int32_t ValidateInstall(RtConfiguration* configuration, RtComponent** packages, int32_t count,
                        char* problems, int32_t problemsSize) {
    return Guarded(__func__, [&]() -> int32_t {
        // A count of 0 is answered before all other checks, so (null, null, 0) succeeds. A
        // negative count does not stop here: the array and the configuration are still required,
        // then nothing is read and an empty list goes on.
        if (count == 0) return 0;
        // The null array has to be refused here, because ReadPackages would take it for an empty
        // list and the call would appear to succeed.
        if (packages == nullptr || configuration == nullptr) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        PackageList list;
        if (!ReadPackages(packages, count, list)) return kRejected;
        NormalizeText(problems, problemsSize);
        return rtplan::interface::ValidateInstallExport(config, list, problems, problemsSize);
    });
}

int32_t ValidateUnInstall(RtConfiguration* configuration, RtComponent** components, int32_t count,
                          RtComponent** blockers, int32_t blockerCount) {
    return Guarded(__func__, [&]() -> int32_t {
        if (count == 0) return 0;
        if (components == nullptr || configuration == nullptr) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        ComponentList list;
        // Each entry must be held by this very configuration; a catalogue package in the array
        // rejects the whole call.
        if (!ReadComponents(components, count, config, list)) return kRejected;
        // The blockers are optional. Without a usable array the validation still runs and only the
        // handles are not delivered.
        NormalizeArray(blockers, blockerCount);
        return rtplan::interface::ValidateUnInstallExport(config, list, blockers, blockerCount);
    });
}

int32_t ValidateChange(RtConfiguration* configuration, RtComponent** uninstall,
                       int32_t uninstallCount, RtComponent** install, int32_t installCount,
                       RtComponent** blockers, int32_t blockerCount, char* problems,
                       int32_t problemsSize) {
    return Guarded(__func__, [&]() -> int32_t {
        // These two tests come before the shortcut for empty changes. With uninstallCount 2 and a
        // null array the call is rejected, while a null array with a count of 0 or less is simply
        // an empty side.
        if (uninstallCount > 0 && uninstall == nullptr) return kRejected;
        if (installCount > 0 && install == nullptr) return kRejected;
        // Only two exact zeros end the call early. Counts of -1 and 0 go on, need a valid
        // configuration and then yield two empty lists.
        if (uninstallCount == 0 && installCount == 0) return 0;
        if (configuration == nullptr) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        ComponentList removals;
        PackageList installs;
        if (!ReadComponents(uninstall, uninstallCount, config, removals)) return kRejected;
        if (!ReadPackages(install, installCount, installs)) return kRejected;
        NormalizeArray(blockers, blockerCount);
        NormalizeText(problems, problemsSize);
        // installCount is passed beside the list because the two can differ: {P, null} with count
        // 2 gives a list of one package and an installCount of 2.
        return rtplan::interface::ValidateChangeExport(config, removals, installs, installCount,
                                                       blockers, blockerCount, problems,
                                                       problemsSize);
    });
}

// ==== Changes ===========================================================================

int32_t Install(RtConfiguration* configuration, RtComponent** packages, int32_t count, char* script,
                int32_t scriptSize, char* problems, int32_t problemsSize) {
    return Guarded(__func__, [&]() -> int32_t {
        // Stands before the script check, so an empty request succeeds even with a script buffer
        // that would otherwise be rejected, and nothing is written to it by this function.
        if (count == 0) return 0;
        if (packages == nullptr || configuration == nullptr) return kRejected;
        // Checked before the handles are resolved, so a contradictory buffer is refused before any
        // change is attempted. Unlike the problems text, a bad script buffer is not quietly
        // dropped.
        if (!ScriptBufferOk(script, scriptSize)) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        PackageList list;
        if (!ReadPackages(packages, count, list)) return kRejected;
        NormalizeText(problems, problemsSize);
        return rtplan::interface::InstallExport(config, list, script, scriptSize, problems,
                                                problemsSize);
    });
}

int32_t Uninstall(RtConfiguration* configuration, RtComponent** components, int32_t count,
                  char* script, int32_t scriptSize, RtComponent** blockers, int32_t blockerCount) {
    return Guarded(__func__, [&]() -> int32_t {
        if (count == 0) return 0;
        if (components == nullptr || configuration == nullptr) return kRejected;
        if (!ScriptBufferOk(script, scriptSize)) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        ComponentList list;
        // The owner check matters most here: without it, components of another configuration could
        // enter the removal list of this one.
        if (!ReadComponents(components, count, config, list)) return kRejected;
        NormalizeArray(blockers, blockerCount);
        return rtplan::interface::UninstallExport(config, list, script, scriptSize, blockers,
                                                  blockerCount);
    });
}

int32_t Change(RtConfiguration* configuration, RtComponent** uninstall, int32_t uninstallCount,
               RtComponent** install, int32_t installCount, RtComponent** blockers,
               int32_t blockerCount, char* problems, int32_t problemsSize, char* script,
               int32_t scriptSize) {
    return Guarded(__func__, [&]() -> int32_t {
        // The argument rules follow those of ValidateChange in the same order, so a request
        // accepted there is accepted here too, given a valid script buffer. Keep the two in step
        // when changing either.
        if (uninstallCount > 0 && uninstall == nullptr) return kRejected;
        if (installCount > 0 && install == nullptr) return kRejected;
        if (uninstallCount == 0 && installCount == 0) return 0;
        if (configuration == nullptr) return kRejected;
        if (!ScriptBufferOk(script, scriptSize)) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        ComponentList removals;
        PackageList installs;
        // Both lists are read completely before ChangeExport runs, so one bad handle on the
        // install side also prevents the removals.
        if (!ReadComponents(uninstall, uninstallCount, config, removals)) return kRejected;
        if (!ReadPackages(install, installCount, installs)) return kRejected;
        NormalizeArray(blockers, blockerCount);
        NormalizeText(problems, problemsSize);
        return rtplan::interface::ChangeExport(config, removals, installs, installCount, blockers,
                                               blockerCount, problems, problemsSize, script,
                                               scriptSize);
    });
}

int32_t UninstallAll(RtConfiguration* configuration, char* script, int32_t scriptSize) {
    return Guarded(__func__, [&]() -> int32_t {
        // There is no list and so no early success for an empty request: a valid configuration is
        // always required, and what to remove is left to the internal function.
        if (configuration == nullptr) return kRejected;
        if (!ScriptBufferOk(script, scriptSize)) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        return rtplan::interface::UninstallAllExport(config, script, scriptSize);
    });
}

int32_t ListINIFiles(RtComponent** components, int32_t count, char* buffer, int32_t size) {
    return Guarded(__func__, [&]() -> int32_t {
        // Nothing to list or nowhere to list it: success before any other check. A
        // negative count is not "nothing to list": the array is still required.
        if (count == 0 || buffer == nullptr) return 0;
        // A size of 0 with a real buffer passes and is handed on. A negative count with a real
        // array passes as well, and the item list stays empty.
        if (components == nullptr || size < 0) return kRejected;
        ItemList items;
        if (!ReadItems(components, count, items)) return kRejected;
        return rtplan::interface::ListINIFilesExport(items, buffer, size);
    });
}

// ==== Software stacks ===================================================================

int32_t ListSoftwareStacks(RtConfiguration* configuration, RtStack** current, RtStack** results,
                           int32_t count, int32_t all) {
    return Guarded(__func__, [&]() -> int32_t {
        // Only a count of 0 is missing here: a negative one lists the stacks and stores the
        // current one, then writes no handle (the listing guards against counts below 1).
        if (configuration == nullptr || current == nullptr || results == nullptr || count == 0) {
            return kRejected;
        }
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        // The count is handed on as given, without NormalizeArray, since a negative count has a
        // meaning of its own here. Any non-zero value of all counts as true.
        return rtplan::interface::ListSoftwareStacksExport(config, current, results, count,
                                                           all != 0);
    });
}

int32_t GetSoftwareStackInfo(RtStack* stack, char* buffer, int32_t size) {
    return PaddedTextExport(__func__, stack, buffer, size, AsAnyStack,
                            rtplan::interface::GetSoftwareStackInfoExport);
}

int32_t GetAddonInformation(RtConfiguration* configuration, RtStack* stack, RtComponent** addons,
                            int32_t addonCount, char* text1, int32_t size1, char* text2,
                            int32_t size2) {
    return Guarded(__func__, [&]() -> int32_t {
        if (configuration == nullptr || stack == nullptr) return kRejected;
        const Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        // The configuration must be resolved first, because the stack is accepted only if it has
        // no owner or is owned by that configuration.
        const rtplan::model::SoftwareStack* item = AsStackFor(stack, config);
        if (item == nullptr) return kRejected;
        // The three outputs are independent: each one without a usable buffer or array is turned
        // into none while the others are still filled. A caller can ask for the add-ons alone by
        // passing null for both texts.
        NormalizeArray(addons, addonCount);
        NormalizeText(text1, size1);
        NormalizeText(text2, size2);
        return rtplan::interface::GetAddonInformationExport(config, item, addons, addonCount, text1,
                                                            size1, text2, size2);
    });
}

int32_t VerifySoftwareStackWithAddons(RtConfiguration* configuration, RtStack* stack,
                                      RtComponent** first, int32_t firstCount, RtComponent** second,
                                      int32_t secondCount, RtComponent** addons, int32_t addonCount,
                                      char* problems, int32_t problemsSize) {
    return Guarded(__func__, [&]() -> int32_t {
        if (configuration == nullptr || stack == nullptr) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        const rtplan::model::SoftwareStack* item = AsStackFor(stack, config);
        if (item == nullptr) return kRejected;
        PackageList requested;
        // There is no test for a null array before this, so a null addons pointer means no add-ons
        // even with a positive count. Install, by contrast, rejects a null array there.
        if (!ReadPackages(addons, addonCount, requested)) return kRejected;
        NormalizeArray(first, firstCount);
        NormalizeArray(second, secondCount);
        NormalizeText(problems, problemsSize);
        return rtplan::interface::VerifySoftwareStackExport(config, item, first, firstCount, second,
                                                            secondCount, requested, problems,
                                                            problemsSize);
    });
}

// VerifySoftwareStackWithAddons with no add-ons (a null array reads as none).
int32_t VerifySoftwareStack(RtConfiguration* configuration, RtStack* stack, RtComponent** first,
                            int32_t firstCount, RtComponent** second, int32_t secondCount,
                            char* problems, int32_t problemsSize) {
    // Guarded is entered only inside the function called here, so a failure is recorded under the
    // name VerifySoftwareStackWithAddons and not under the name of this export.
    return VerifySoftwareStackWithAddons(configuration, stack, first, firstCount, second,
                                         secondCount, nullptr, 0, problems, problemsSize);
}

int32_t ApplySoftwareStackWithAddons(RtConfiguration* configuration, RtStack* stack,
                                     RtComponent** addons, int32_t addonCount, char* problems,
                                     int32_t problemsSize, char* script, int32_t scriptSize) {
    return Guarded(__func__, [&]() -> int32_t {
        if (configuration == nullptr || stack == nullptr) return kRejected;
        // The script and problems buffers follow different rules: a contradictory script pair
        // rejects the call, while an unusable problems buffer is only turned into none further
        // down.
        if (!ScriptBufferOk(script, scriptSize)) return kRejected;
        Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        const rtplan::model::SoftwareStack* item = AsStackFor(stack, config);
        if (item == nullptr) return kRejected;
        PackageList requested;
        if (!ReadPackages(addons, addonCount, requested)) return kRejected;
        NormalizeText(problems, problemsSize);
        return rtplan::interface::ApplySoftwareStackExport(config, item, requested, problems,
                                                           problemsSize, script, scriptSize);
    });
}

// ApplySoftwareStackWithAddons with no add-ons (a null array reads as none).
int32_t ApplySoftwareStack(RtConfiguration* configuration, RtStack* stack, char* problems,
                           int32_t problemsSize, char* script, int32_t scriptSize) {
    // As with VerifySoftwareStack, the recorded name of a failure is that of the function called
    // here.
    return ApplySoftwareStackWithAddons(configuration, stack, nullptr, 0, problems, problemsSize,
                                        script, scriptSize);
}

// ==== Messages ==========================================================================

void ErrorLookup(int32_t code, char* buffer, int32_t size) {
    // Does not go through Guarded: there is no result to return, and this function neither clears
    // the note nor records a failure itself. A caller can look up a code first and ask
    // rtplan_last_error afterwards.
    rtplan::interface::EnsureStartupDone();
    try {
        rtplan::interface::LookUpError(code, buffer, size);
    } catch (...) {
        // Copying a fixed message cannot fail; nothing may leave the interface regardless.
    }
}

// ==== Extension: plans and explanations ====================================================

namespace {

// The document buffer of the extension exports: out may be null only with size 0.
bool DocumentBufferOk(const char* out, int32_t size) {
    // (null, 0) and (buffer, 0) pass, (null, 1) and (buffer, -1) do not. A negative size is
    // refused even with a null buffer, where ScriptBufferOk would accept it.
    return size >= 0 && (out != nullptr || size == 0);
}

}  // namespace

int32_t rtplan_plan_change(RtConfiguration* configuration, RtComponent** uninstall,
                           int32_t uninstallCount, RtComponent** install, int32_t installCount,
                           RtStack* stack, RtComponent** addons, int32_t addonCount, char* out,
                           int32_t size) {
    return GuardedDocument(__func__, [&]() -> int32_t {
        if (!DocumentBufferOk(out, size)) return kRejected;
        // Negative counts are refused outright, whereas Change reads them as empty lists. The same
        // arguments can therefore pass there and be rejected here.
        if (uninstallCount < 0 || installCount < 0 || addonCount < 0) return kRejected;
        if ((uninstall == nullptr && uninstallCount > 0) ||
            (install == nullptr && installCount > 0) || (addons == nullptr && addonCount > 0)) {
            return kRejected;
        }
        // Null needs no test of its own, since LiveEntry answers null for it and the handle is
        // rejected with the rest.
        const Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        rtplan::stacks::PlanRequest request;
        // ReadComponents fills a ComponentList, so the removals are collected here first and then
        // copied into the request, whereas the package lists are read into it directly.
        ComponentList components;
        if (!ReadComponents(uninstall, uninstallCount, config, components)) return kRejected;
        request.uninstall.assign(components.begin(), components.end());
        if (!ReadPackages(install, installCount, request.install)) return kRejected;
        if (!ReadPackages(addons, addonCount, request.addons)) return kRejected;
        if (stack != nullptr) {
            // A null stack has already been told apart, so null coming back from the check can
            // only mean a bad handle. It must not pass as "no stack", or the request would
            // silently turn into another one.
            request.stack = AsStackFor(stack, config);
            if (request.stack == nullptr) return kRejected;
            // A request is either a stack with optional add-ons or a pair of lists, not both. The
            // filtered lists are tested, not the counts, so an install array of two null entries
            // beside a stack is still accepted.
            if (!request.uninstall.empty() || !request.install.empty()) return kRejected;
        } else if (!request.addons.empty()) {
            // Add-ons have no meaning without a stack. An add-on array holding only null entries
            // does not get here, because its list is empty.
            return kRejected;
        }
        // The configuration is passed on as a const reference, in line with a call that describes
        // a change instead of making it.
        return rtplan::interface::PlanChangeExport(*config, request, out, size);
    });
}

int32_t rtplan_why(RtConfiguration* configuration, RtComponent* component, char* out,
                   int32_t size) {
    return Guarded(__func__, [&]() -> int32_t {
        if (!DocumentBufferOk(out, size)) return kRejected;
        const Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        // A null component is not tested separately: it fails both checks inside and gives null.
        const ComponentBase* item = AsPackageOrComponentOf(component, config);
        if (item == nullptr) return kRejected;
        // The item is passed by its base type, which no longer shows its kind, so a separate flag
        // tells the internal function whether it is a catalogue package or an installed component.
        return rtplan::interface::WhyExport(*config, *item, AsPackage(component) != nullptr, out,
                                            size);
    });
}

int32_t rtplan_why_not(RtConfiguration* configuration, RtComponent* package, char* out,
                       int32_t size) {
    return GuardedDocument(__func__, [&]() -> int32_t {
        if (!DocumentBufferOk(out, size)) return kRejected;
        const Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        // Only a catalogue package is accepted; an installed component is rejected, unlike in
        // rtplan_why.
        const rtplan::model::Package* item = AsPackage(package);
        if (item == nullptr) return kRejected;
        return rtplan::interface::WhyNotExport(*config, *item, out, size);
    });
}

int32_t rtplan_what_breaks(RtConfiguration* configuration, RtComponent* component, char* out,
                           int32_t size) {
    return GuardedDocument(__func__, [&]() -> int32_t {
        if (!DocumentBufferOk(out, size)) return kRejected;
        const Configuration* config = AsConfiguration(configuration);
        if (config == nullptr) return kRejected;
        // The opposite restriction to rtplan_why_not: the component must be installed and held by
        // this configuration, so a catalogue package is rejected.
        const rtplan::model::Component* item = AsComponentOf(component, config);
        if (item == nullptr) return kRejected;
        return rtplan::interface::WhatBreaksExport(*config, *item, out, size);
    });
}

int32_t rtplan_last_error(char* out, int32_t size) {
    // Not through Guarded: reading the record never changes it, not even when it fails.
    rtplan::interface::EnsureStartupDone();
    try {
        // Returned directly, without recording. After a call with (null, 10) the earlier failure
        // is still there, and the caller can repeat the call with a proper buffer.
        if (!DocumentBufferOk(out, size)) return kRejected;
        return rtplan::interface::LastErrorExport(out, size);
    } catch (...) {
        return kInternalError;
    }
}

int32_t rtplan_lint_file(const char* path, char* out, int32_t size) {
    return Guarded(__func__, [&]() -> int32_t {
        // Needs neither a configuration nor another handle. The null test on the path precedes the
        // read of its first character.
        if (!DocumentBufferOk(out, size) || path == nullptr || path[0] == '\0') return kRejected;
        return rtplan::interface::LintFileExport(path, out, size);
    });
}

int32_t rtplan_package(RtComponent* package, char* out, int32_t size) {
    return Guarded(__func__, [&]() -> int32_t {
        if (!DocumentBufferOk(out, size)) return kRejected;
        // Despite the parameter name, an installed component of any configuration is accepted as
        // well as a catalogue package.
        const ComponentBase* item = AsAnyComponent(package);
        if (item == nullptr) return kRejected;
        return rtplan::interface::PackageExport(*item, out, size);
    });
}
