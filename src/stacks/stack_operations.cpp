// Bodies of the software-stack exports: listing, describing, verifying and applying stacks.
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "model/result_code.h"

namespace rtplan::stacks {

using model::ResultCode;

int32_t ListSoftwareStacksExport(interface::Configuration*, RtStack** current, RtStack**,
                                 int32_t, bool) {
    *current = nullptr;
    return 0;
}

int32_t GetSoftwareStackInfoExport(const model::SoftwareStack*, char* buffer, int32_t size) {
    interface::PreparePaddedText(buffer, size);
    return 0;
}

int32_t GetAddonInformationExport(const interface::Configuration*, const model::SoftwareStack*,
                                  RtComponent**, int32_t, char*, int32_t, char*, int32_t) {
    return 0;
}

int32_t VerifySoftwareStackExport(interface::Configuration*, const model::SoftwareStack*,
                                  RtComponent**, int32_t, RtComponent**, int32_t,
                                  const interface::PackageList&, char*, int32_t) {
    return model::ToInt(ResultCode::InvalidStack);
}

int32_t ApplySoftwareStackExport(interface::Configuration*, const model::SoftwareStack*,
                                 const interface::PackageList&, char*, int32_t, char*,
                                 int32_t) {
    return model::ToInt(ResultCode::InvalidArguments);
}

}  // namespace rtplan::stacks
