// SPDX-License-Identifier: Apache-2.0
// Fuzz target for the CDF reader: the input is one CDF file, read by the internal reader and,
// while the catalogue is below its cap, through AddPackages with the queries on what it adds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "formats/cdf_reader.h"
#include "formats/ini_entry.h"
#include "fuzz_support.h"
#include "interface/buffer_conventions.h"
#include "model/component.h"
#include "model/package.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "oracle/oracle_cdf_reader.h"
#include "oracle/read_result_text.h"
#include "rtplan.h"

namespace {

using rtplan::catalogue::TheCatalogue;
using rtplan::fuzz::Check;

// The process-wide catalogue only grows; past these sizes inputs are read but not added,
// so that a long run keeps its memory flat.
constexpr std::size_t kMaxCataloguePackages = 1000;
constexpr std::size_t kMaxCatalogueStacks = 300;
constexpr std::size_t kMaxCatalogueSections = 300;

bool CatalogueHasRoom() {
    const auto& catalogue = TheCatalogue();
    return catalogue.packages.size() < kMaxCataloguePackages &&
           catalogue.stacks.size() < kMaxCatalogueStacks &&
           catalogue.sections.size() < kMaxCatalogueSections;
}

// Padded-text exports with a small and a roomy buffer: the padding and terminator rules
// hold whatever the text.
template <typename Query>
void QueryText(Query&& query) {
    for (int32_t size : {1, 7, 4096}) {
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1, 'x');
        const int32_t result = query(buffer.data(), size);
        Check(result >= 0 || result == RTPLAN_BUFFER_OVERFLOW,
              "a text query returns a count or overflow");
        Check(buffer[static_cast<std::size_t>(size)] == '\0',
              "padded text ends in NUL at buffer[size]");
    }
}

void QueryPackage(RtComponent* handle) {
    QueryText([&](char* b, int32_t s) { return GetComponentInfo(handle, b, s); });
    QueryText([&](char* b, int32_t s) { return ListDependencies(handle, b, s); });
    QueryText([&](char* b, int32_t s) { return GetFeatures(handle, b, s); });
    RtComponent* linked[8];
    for (int32_t direction = 0; direction < 3; ++direction) {
        const int32_t n = GetLinkedComponents(handle, direction, "", linked, 8);
        Check(n <= 8, "linked components fit the array");
    }
    char names[256] = {};
    Check(ListINIFiles(&handle, 1, names, static_cast<int32_t>(sizeof(names) - 1)) <= 0,
          "ListINIFiles returns 0 or a code");
}

void ReadInternally(const std::string& path) {
    using rtplan::model::ResultCode;
    rtplan::formats::CdfContent content;
    const ResultCode result = rtplan::formats::ReadCdfFile(path, content);
    const auto& packages = content.packages;
    // The reader gives exactly what the straightforward reference reader gives, and the
    // same again with a findings sink.
    rtplan::formats::CdfContent reference;
    const ResultCode referenceResult = rtplan::oracle::ReadCdfFile(path, reference);
    const std::string expected = rtplan::oracle::ReadResultText(referenceResult, reference);
    Check(rtplan::oracle::ReadResultText(result, content) == expected,
          "the reader agrees with the reference reader");
    rtplan::formats::CdfContent linted;
    rtplan::formats::ReadFindings findings;
    const ResultCode lintedResult = rtplan::formats::ReadCdfFile(path, linted, &findings);
    Check(rtplan::oracle::ReadResultText(lintedResult, linted) == expected,
          "a findings sink changes nothing the reader reads");
    Check(result == ResultCode::Success || result == ResultCode::FileIoError ||
              result == ResultCode::UnsupportedFormatVersion,
          "the reader returns a known code");
    if (result != ResultCode::Success) {
        Check(content.packages.empty() && content.stacks.empty() && content.sections.empty() &&
                  !content.missingStackImage,
              "a refused file adds nothing");
    }
    // Building components reads the INI files that MERGEINI entries name.
    for (const rtplan::model::Package& package : packages) {
        const std::unique_ptr<rtplan::model::Component> component =
            rtplan::formats::ComponentWithIniFiles(package);
        Check(component->links.size() == package.dependencies.size(), "one link per dependency");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rtplan::fuzz::SetUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A SOFTPKG naming a stack image that is gone deletes the file: write it afresh each time.
    ReadInternally(rtplan::fuzz::WriteWorkFile("input.cdf", bytes));

    if (CatalogueHasRoom()) {
        auto& catalogue = TheCatalogue();
        const std::size_t packagesBefore = catalogue.packages.size();
        const std::size_t stacksBefore = catalogue.stacks.size();
        const std::size_t sectionsBefore = catalogue.sections.size();
        const std::string path = rtplan::fuzz::WriteWorkFile("input.cdf", bytes);
        const int32_t added = AddPackages(path.c_str());
        Check(added >= 0 &&
                  static_cast<std::size_t>(added) == catalogue.packages.size() - packagesBefore,
              "AddPackages returns the number of packages gained");
        for (std::size_t i = packagesBefore; i < catalogue.packages.size(); ++i) {
            QueryPackage(rtplan::interface::ToHandle(&catalogue.packages[i]));
        }
        for (std::size_t i = stacksBefore; i < catalogue.stacks.size(); ++i) {
            RtStack* stack = rtplan::interface::ToHandle(&catalogue.stacks[i]);
            QueryText([&](char* b, int32_t s) { return GetSoftwareStackInfo(stack, b, s); });
        }
        for (std::size_t i = sectionsBefore; i < catalogue.sections.size(); ++i) {
            RtSection* section = rtplan::interface::ToHandle(&catalogue.sections[i]);
            QueryText([&](char* b, int32_t s) { return GetSectionInfo(section, b, s); });
        }
    }
    rtplan::fuzz::EmptyWorkFolder();
    return 0;
}
