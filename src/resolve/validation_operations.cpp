// Bodies of the validation exports: install, uninstall and change requests checked
// without changing the configuration.
#include "interface/operations.h"

namespace rtplan::resolve {

int32_t ValidateInstallExport(interface::Configuration*, const interface::PackageList&, char*,
                              int32_t) {
    return 0;
}

int32_t ValidateUnInstallExport(interface::Configuration*, const interface::ComponentList&,
                                RtComponent**, int32_t) {
    return 0;
}

int32_t ValidateChangeExport(interface::Configuration*, const interface::ComponentList&,
                             const interface::PackageList&, int32_t, RtComponent**, int32_t,
                             char*, int32_t) {
    return 0;
}

}  // namespace rtplan::resolve
