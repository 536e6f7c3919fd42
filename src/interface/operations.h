// SPDX-License-Identifier: Apache-2.0
// The internal bodies of the 33 exports, one function per export (two exports share one
// where one is the other with fixed arguments). The C wrapper (c_api.cpp) calls them after
// all argument and handle checks; exports/ holds them, one file per subsystem, each turning
// the C++ results of its subsystem into caller buffers and result codes.
#ifndef RTPLAN_INTERFACE_OPERATIONS_H
#define RTPLAN_INTERFACE_OPERATIONS_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/component.h"
#include "model/package.h"
#include "rtplan.h"

// What the wrapper guarantees to every function below:
// - Every object pointer is a live object of the right kind; pointers that are not marked
//   "may be null" are not null. A component that belongs to a configuration belongs to the
//   configuration passed with it. Input handle arrays arrive as vectors of such pointers,
//   null entries left out, caller order kept.
// - Strings are not null (a null processor of GetLinkedComponents arrives empty).
// - Padded-text buffers: buffer is not null and size > 0 (size + 1 bytes are writable).
// - Raw-text script buffers: script is not null and scriptSize >= 0.
// - Optional outputs (problems texts, blockers and other result arrays) arrive either
//   usable (not null, size or count > 0) or as null with size or count 0.
// - Result handle arrays that an export requires: not null, count > 0.
// Each function returns 0, a count, or a negative model::ResultCode value as int32_t, and
// must not let an exception escape on purpose (the wrapper still catches everything and
// reports InternalError). Handles are written into caller arrays with the helpers of
// buffer_conventions.h, which also turn object pointers into handles.

namespace rtplan::target {
class Configuration;
}

namespace rtplan::model {
class SoftwareStack;
struct Section;
}  // namespace rtplan::model

namespace rtplan::interface {

// Validated input handle arrays.
using model::ComponentList;  // components of the configuration
using model::ItemList;       // packages or components
using model::PackageList;    // catalogue packages
using target::Configuration;

// ---- exports/configuration_exports.cpp --------------------------------------

// A new empty configuration owned by the caller (released by DestroyConfigurationExport);
// null when memory is exhausted.
Configuration* NewConfigurationExport(std::string_view processor, std::string_view osName,
                                      std::string_view osVersion);

// Reads the configuration file at path (not empty). On success *out receives a new
// configuration owned by the caller and the result is 0; otherwise *out is untouched.
int32_t LoadConfigurationExport(std::string_view path, std::string_view processor,
                                std::string_view osName, std::string_view osVersion, bool reset,
                                Configuration** out);

int32_t SetDeviceGroupExport(Configuration* configuration, std::string_view group);

// name is not empty; text may be empty only if the wrapper lets it through (it does not).
int32_t LoadINIDataExport(Configuration* configuration, std::string_view name,
                          std::string_view text);

// Destroys the configuration and everything it owns.
int32_t DestroyConfigurationExport(Configuration* configuration);

// Truncate variant into results.
int32_t ListComponentsExport(const Configuration* configuration, RtComponent** results,
                             int32_t count);

// ---- exports/catalogue_exports.cpp ------------------------------------------

// folder and path may be null (nothing is added).
int32_t FindPackagesExport(const char* folder);
int32_t AddPackagesExport(const char* path);

// ListPackages is this with an empty device class. Overflow variant into results.
int32_t ListPackagesWGroupExport(std::string_view processor, std::string_view deviceClass,
                                 std::string_view os, RtComponent** results, int32_t count);

int32_t GetComponentInfoExport(const model::ComponentBase* component, char* buffer, int32_t size);
int32_t ListDependenciesExport(const model::Package* package, char* buffer, int32_t size);
int32_t GetFeaturesExport(const model::ComponentBase* component, char* buffer, int32_t size);

// configuration may be null (catalogue sections only). Overflow variant into results.
int32_t GetSectionsExport(const target::Configuration* configuration, RtSection** results,
                          int32_t count);
int32_t GetSectionInfoExport(const model::Section* section, char* buffer, int32_t size);

// ---- exports/linked_exports.cpp ---------------------------------------------

// component is a catalogue package or a component of any configuration.
int32_t GetLinkedComponentsExport(const model::ComponentBase* component, int32_t direction,
                                  std::string_view processor, RtComponent** results, int32_t count);

// component is a catalogue package or a component of configuration. The two arrays are
// passed as the caller gave them (not null, counts > 0): every entry before the first null
// one (within the count) is a live catalogue package (packages) or a component of
// configuration (components). The function reads and clears them (consumed variant).
int32_t FindLinkedComponentsExport(const model::ComponentBase* component,
                                   target::Configuration* configuration, unsigned int flags,
                                   RtComponent** packages, int32_t packageCount,
                                   RtComponent** components, int32_t componentCount);

// ---- exports/validation_exports.cpp -----------------------------------------

// Called only when the caller's count is not 0. problems: optional pair-list output.
int32_t ValidateInstallExport(target::Configuration* configuration, const PackageList& packages,
                              char* problems, int32_t problemsSize);

// Called only when the caller's count is not 0. blockers: optional output array.
int32_t ValidateUnInstallExport(target::Configuration* configuration,
                                const ComponentList& components, RtComponent** blockers,
                                int32_t blockerCount);

// Called only when not both caller counts are 0. installCount is the count the caller
// passed (null entries included, possibly negative): blockers are stored from that element.
int32_t ValidateChangeExport(target::Configuration* configuration, const ComponentList& uninstall,
                             const PackageList& install, int32_t installCount,
                             RtComponent** blockers, int32_t blockerCount, char* problems,
                             int32_t problemsSize);

// ---- exports/change_exports.cpp ---------------------------------------------

// Called only when the caller's count is not 0. script: raw text output of the script path.
int32_t InstallExport(target::Configuration* configuration, const PackageList& packages,
                      char* script, int32_t scriptSize, char* problems, int32_t problemsSize);

// Called only when the caller's count is not 0.
int32_t UninstallExport(target::Configuration* configuration, const ComponentList& components,
                        char* script, int32_t scriptSize, RtComponent** blockers,
                        int32_t blockerCount);

// Called only when not both caller counts are 0; installCount as for ValidateChangeExport.
int32_t ChangeExport(target::Configuration* configuration, const ComponentList& uninstall,
                     const PackageList& install, int32_t installCount, RtComponent** blockers,
                     int32_t blockerCount, char* problems, int32_t problemsSize, char* script,
                     int32_t scriptSize);

int32_t UninstallAllExport(target::Configuration* configuration, char* script, int32_t scriptSize);

// Called only with count > 0, buffer not null and size >= 0; components holds the non-null
// entries of the caller's first count elements (packages or components of any configuration).
int32_t ListINIFilesExport(const ItemList& components, char* buffer, int32_t size);

// ---- exports/stack_exports.cpp ----------------------------------------------

// current (not null) receives the configuration's current stack or null; truncate variant
// into results.
int32_t ListSoftwareStacksExport(target::Configuration* configuration, RtStack** current,
                                 RtStack** results, int32_t count, bool all);

// stack is a catalogue stack or the current stack of some configuration.
int32_t GetSoftwareStackInfoExport(const model::SoftwareStack* stack, char* buffer, int32_t size);

// stack is a catalogue stack or the current stack of configuration. addons: optional
// output array (truncate); text1 and text2: optional pair-list outputs.
int32_t GetAddonInformationExport(const target::Configuration* configuration,
                                  const model::SoftwareStack* stack, RtComponent** addons,
                                  int32_t addonCount, char* text1, int32_t size1, char* text2,
                                  int32_t size2);

// VerifySoftwareStack is this with no add-ons. first and second: optional output arrays
// (truncate); addons: the requested catalogue packages.
int32_t VerifySoftwareStackExport(target::Configuration* configuration,
                                  const model::SoftwareStack* stack, RtComponent** first,
                                  int32_t firstCount, RtComponent** second, int32_t secondCount,
                                  const PackageList& addons, char* problems, int32_t problemsSize);

// ApplySoftwareStack is this with no add-ons.
int32_t ApplySoftwareStackExport(target::Configuration* configuration,
                                 const model::SoftwareStack* stack, const PackageList& addons,
                                 char* problems, int32_t problemsSize, char* script,
                                 int32_t scriptSize);

}  // namespace rtplan::interface

#endif  // RTPLAN_INTERFACE_OPERATIONS_H
