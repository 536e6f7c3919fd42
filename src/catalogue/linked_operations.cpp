// Bodies of the linked-component exports: which packages and components hang together.
#include "interface/operations.h"

namespace rtplan::catalogue {

int32_t GetLinkedComponentsExport(const model::ComponentBase*, int32_t, std::string_view,
                                  RtComponent**, int32_t) {
    return 0;
}

int32_t FindLinkedComponentsExport(const model::ComponentBase*, interface::Configuration*,
                                   unsigned int, RtComponent** packages, int32_t packageCount,
                                   RtComponent** components, int32_t componentCount) {
    // Both arrays are consumed: nothing written, every slot cleared.
    for (int32_t i = 0; i < packageCount; ++i) packages[i] = nullptr;
    for (int32_t i = 0; i < componentCount; ++i) components[i] = nullptr;
    return 0;
}

}  // namespace rtplan::catalogue
