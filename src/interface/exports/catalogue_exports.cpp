// SPDX-License-Identifier: Apache-2.0
// Bodies of the catalogue exports: folder scans, package listings, package descriptions,
// dependency listing, features and sections.
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/feature_queries.h"
#include "catalogue/package_queries.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/component_base.h"
#include "model/package.h"
#include "model/result_code.h"
#include "model/section.h"
#include "target/configuration.h"

namespace rtplan::interface {

int32_t FindPackagesExport(const char* folder) {
    // A null folder gives 0 before the catalogue is touched, so the caller cannot tell it from a
    // scan whose own result is 0.
    if (folder == nullptr) return 0;
    return static_cast<int32_t>(catalogue::TheCatalogue().FindPackages(folder));
}

int32_t AddPackagesExport(const char* path) {
    if (path == nullptr) return 0;
    return static_cast<int32_t>(catalogue::TheCatalogue().AddPackages(path));
}

int32_t ListPackagesWGroupExport(std::string_view processor, std::string_view deviceClass,
                                 std::string_view os, RtComponent** results, int32_t count) {
    std::vector<const model::Package*> matches =
        catalogue::TheCatalogue().MatchingPackages(processor, deviceClass, os);
    // A handle stands for a ComponentBase pointer, so each Package pointer is upcast here, element
    // by element, before it is turned into one.
    std::vector<const model::ComponentBase*> items(matches.begin(), matches.end());
    return WriteHandlesOverflow(items, results, count);
}

int32_t GetComponentInfoExport(const model::ComponentBase* component, char* buffer, int32_t size) {
    // The component is dereferenced unchecked, so it must not be null. The return value is the
    // bare result code, not a count.
    return ToInt(WritePaddedText(catalogue::ComponentInfoText(*component), buffer, size));
}

int32_t ListDependenciesExport(const model::Package* package, char* buffer, int32_t size) {
    // The padding has to come first: WritePairList works on the buffer as it finds it. With three
    // dependencies, two of them equal, the buffer gets two lines and the call returns 3.
    PreparePaddedText(buffer, size);
    model::ResultCode written = WritePairList(catalogue::DependencyPairs(*package), buffer, size);
    if (written != model::ResultCode::Success) return ToInt(written);
    // The count of dependencies, not of lines: equal pairs share one line.
    return static_cast<int32_t>(package->dependencies.size());
}

int32_t GetFeaturesExport(const model::ComponentBase* component, char* buffer, int32_t size) {
    model::ResultCode written =
        WritePaddedText(catalogue::FeatureText(component->features), buffer, size);
    // Failure codes are negative, so one return value carries either a failure or the count; a
    // component without features gives 0, the same number as Success.
    if (written != model::ResultCode::Success) return ToInt(written);
    return static_cast<int32_t>(component->features.size());
}

int32_t GetSectionsExport(const target::Configuration* configuration, RtSection** results,
                          int32_t count) {
    // A null configuration is allowed here: ListedSections then gets a null section list and has
    // only the catalogue to draw from.
    return WriteHandlesOverflow(
        catalogue::ListedSections(catalogue::TheCatalogue(),
                                  configuration == nullptr ? nullptr : &configuration->Sections()),
        results, count);
}

int32_t GetSectionInfoExport(const model::Section* section, char* buffer, int32_t size) {
    model::ResultCode written = WritePaddedText(catalogue::SectionInfoText(*section), buffer, size);
    if (written != model::ResultCode::Success) return ToInt(written);
    // The count comes from the section itself, not from the text written.
    return static_cast<int32_t>(section->features.size());
}

}  // namespace rtplan::interface
