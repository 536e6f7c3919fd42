// Bodies of the change exports: install, uninstall, change and uninstall-all with their
// target output, and the INI file listing.
#include "interface/operations.h"
#include "model/result_code.h"

namespace rtplan::change {

using model::ResultCode;

int32_t InstallExport(interface::Configuration*, const interface::PackageList&, char*, int32_t,
                      char*, int32_t) {
    return model::ToInt(ResultCode::FileIoError);
}

int32_t UninstallExport(interface::Configuration*, const interface::ComponentList&, char*,
                        int32_t, RtComponent**, int32_t) {
    return model::ToInt(ResultCode::FileIoError);
}

int32_t ChangeExport(interface::Configuration*, const interface::ComponentList&,
                     const interface::PackageList&, int32_t, RtComponent**, int32_t, char*,
                     int32_t, char*, int32_t) {
    return model::ToInt(ResultCode::FileIoError);
}

int32_t UninstallAllExport(interface::Configuration*, char*, int32_t) {
    return model::ToInt(ResultCode::FileIoError);
}

int32_t ListINIFilesExport(const interface::ItemList&, char*, int32_t) { return 0; }

}  // namespace rtplan::change
