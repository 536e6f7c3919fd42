// SPDX-License-Identifier: Apache-2.0
// Bodies of the software-stack exports: listing, describing, verifying and applying stacks.
#include <string>
#include <unordered_set>

#include "catalogue/catalogue.h"
#include "formats/cdf_words.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/conflict_set.h"
#include "model/result_code.h"
#include "model/software_stack.h"
#include "model/stack_item.h"
#include "stacks/stack_listing.h"
#include "stacks/stack_verification.h"
#include "target/configuration.h"

namespace rtplan::interface {

using model::ResultCode;

namespace {

// An optional pair-list output; its overflow is not reported.
void WriteOptionalPairs(const model::ConflictSet& set, char* buffer, int32_t size) {
    if (set.empty() || buffer == nullptr || size <= 0) return;
    (void)WritePairList(set, buffer, size);
}

template <typename Range>
void WriteOptionalHandles(const Range& items, RtComponent** array, int32_t count) {
    if (items.empty() || array == nullptr || count <= 0) return;
    (void)WriteHandlesTruncate(items, array, count);
}

}  // namespace

int32_t ListSoftwareStacksExport(target::Configuration* configuration, RtStack** current,
                                 RtStack** results, int32_t count, bool all) {
    stacks::ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    *current = ToHandle(configuration->CurrentStack());
    if (count < 1) return 0;
    const std::unordered_set<const model::SoftwareStack*> offered(
        configuration->ListedStacks().begin(), configuration->ListedStacks().end());
    HandleArrayWriter<RtStack> writer(results, count);
    for (const model::SoftwareStack& stack : catalogue::TheCatalogue().stacks) {
        if (writer.full()) break;
        if (all || offered.count(&stack) != 0) writer.Store(ToHandle(&stack));
    }
    return writer.written();
}

int32_t GetSoftwareStackInfoExport(const model::SoftwareStack* stack, char* buffer, int32_t size) {
    std::string text;
    text.append(stack->name).append(1, '\n');
    text.append(stack->title).append(1, '\n');
    text.append(stack->abstract).append(1, '\n');
    text.append(formats::StackTypeWord(stack->type)).append(1, '\n');
    text.append(stack->group).append(1, '\n');
    for (const model::StackItem& item : stack->items) {
        text.append(item.identity.name).append(1, '\t');
        text.append(item.identity.version.text()).append(1, '\t');
        text.append(item.identity.title).append(1, '\t');
        text.append(formats::StackItemKindWord(item.kind)).append(1, '\n');
    }
    return ToInt(WritePaddedText(text, buffer, size));
}

int32_t GetAddonInformationExport(const target::Configuration*, const model::SoftwareStack* stack,
                                  RtComponent** addons, int32_t addonCount, char* text1,
                                  int32_t size1, char* text2, int32_t size2) {
    // The answer comes from the stack's findings alone (the latest listing).
    WriteOptionalHandles(stack->validAddons, addons, addonCount);
    WriteOptionalPairs(stack->invalidAddons, text1, size1);
    WriteOptionalPairs(stack->addonNeeds, text2, size2);
    return static_cast<int32_t>(stack->validAddons.size());
}

int32_t VerifySoftwareStackExport(target::Configuration* configuration,
                                  const model::SoftwareStack* stack, RtComponent** first,
                                  int32_t firstCount, RtComponent** second, int32_t secondCount,
                                  const PackageList& addons, char* problems, int32_t problemsSize) {
    model::ComponentList removals;
    model::PackageList required;
    model::ConflictSet conflicts;
    const ResultCode r = stacks::VerifyStack(catalogue::TheCatalogue(), *configuration, stack,
                                             removals, required, addons, conflicts);
    WriteOptionalHandles(removals, first, firstCount);
    WriteOptionalHandles(required, second, secondCount);
    WriteOptionalPairs(conflicts, problems, problemsSize);
    return ToInt(r);
}

int32_t ApplySoftwareStackExport(target::Configuration* configuration,
                                 const model::SoftwareStack* stack, const PackageList& addons,
                                 char* problems, int32_t problemsSize, char* script,
                                 int32_t scriptSize) {
    model::ConflictSet conflicts;
    std::string path;
    const ResultCode r = stacks::ApplyStack(catalogue::TheCatalogue(), *configuration, stack,
                                            addons, conflicts, path);
    if (r == ResultCode::Success) {
        // A path that does not fit is reported; the change stays done.
        return ToInt(WriteRawText(path, script, scriptSize));
    }
    WriteOptionalPairs(conflicts, problems, problemsSize);
    return ToInt(r);
}

}  // namespace rtplan::interface
