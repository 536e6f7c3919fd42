// SPDX-License-Identifier: Apache-2.0
// Bodies of the linked-component exports: which packages and components hang together.
#include <cstddef>
#include <vector>

#include "catalogue/catalogue.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/component.h"
#include "model/component_base.h"
#include "model/package.h"
#include "resolve/linked_components.h"
#include "target/configuration.h"

namespace rtplan::interface {

namespace {

// Reads a consumed input array: the entries before the first null one (within count).
template <typename Item>
std::vector<Item*> ReadUpToFirstNull(RtComponent** array, int32_t count) {
    std::vector<Item*> items;
    for (int32_t i = 0; i < count && array[i] != nullptr; ++i) {
        items.push_back(static_cast<Item*>(reinterpret_cast<model::ComponentBase*>(array[i])));
    }
    return items;
}

void Clear(RtComponent** array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) array[i] = nullptr;
}

// Writes the results from the start of the array; every slot after them stays null.
template <typename Item>
void WriteResults(const std::vector<Item*>& items, RtComponent** array) {
    for (std::size_t i = 0; i < items.size(); ++i) array[i] = ToHandle(items[i]);
}

}  // namespace

int32_t GetLinkedComponentsExport(const model::ComponentBase* component, int32_t direction,
                                  std::string_view processor, RtComponent** results,
                                  int32_t count) {
    std::vector<const model::ComponentBase*> linked;
    const model::ResultCode result = resolve::GetLinkedComponents(
        catalogue::TheCatalogue(), *component, direction, processor, linked, count);
    // What was found before an overflow is handed out as well.
    WriteResults(linked, results);
    if (result != model::ResultCode::Success) return ToInt(result);
    return static_cast<int32_t>(linked.size());
}

int32_t FindLinkedComponentsExport(const model::ComponentBase* component,
                                   target::Configuration* configuration, unsigned int flags,
                                   RtComponent** packages, int32_t packageCount,
                                   RtComponent** components, int32_t componentCount) {
    resolve::LinkedSelection selection;
    selection.packages = ReadUpToFirstNull<const model::Package>(packages, packageCount);
    selection.components = ReadUpToFirstNull<model::Component>(components, componentCount);
    // Both arrays are consumed: cleared before any work, so that whatever happens they
    // hold nothing but the results written below.
    Clear(packages, packageCount);
    Clear(components, componentCount);
    const resolve::LinkedFindings found = resolve::FindLinkedComponents(
        catalogue::TheCatalogue(), *component, *configuration, flags, selection,
        static_cast<std::size_t>(packageCount), static_cast<std::size_t>(componentCount));
    WriteResults(found.packages, packages);
    WriteResults(found.components, components);
    return static_cast<int32_t>(found.Total());
}

}  // namespace rtplan::interface
