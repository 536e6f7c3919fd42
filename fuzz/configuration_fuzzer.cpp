// SPDX-License-Identifier: Apache-2.0
// Fuzz target for the configuration loader: the first input byte picks the target, the reset
// flag and a change; the rest is a target configuration file. A loaded configuration is
// listed, queried, changed, and the configuration file the change writes must load back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model_checks.h"
#include "rtplan.h"

namespace {

using rtplan::fuzz::Check;

// Loads arbitrary bytes as a configuration file and drives the result through the exported calls a
// client would make, with checks after each stage. A load that fails must give one of three loader
// codes and no handle, and the input ends there. Otherwise the model is checked, QueryLoaded reads
// components, sections and stacks, ChangeSomething makes one change, and the model is checked
// again. Output is examined only when the change succeeded, since only then does the script buffer
// name a written file. The configuration is destroyed before the work folder is emptied.
constexpr int32_t kMaxListed = 512;

void QueryLoaded(RtConfiguration* configuration, const std::vector<RtComponent*>& components) {
    char text[2048];
    for (RtComponent* component : components) {
        // The size passed is one less than the array, since padded text puts its NUL at
        // buffer[size]. The comparison lets through overflow and every code numerically above it.
        Check(GetComponentInfo(component, text, sizeof(text) - 1) >= RTPLAN_BUFFER_OVERFLOW,
              "GetComponentInfo of a loaded component");
        GetFeatures(component, text, sizeof(text) - 1);
        // A component is not a package: the dependency listing refuses it.
        Check(ListDependencies(component, text, sizeof(text) - 1) == RTPLAN_INVALID_ARGUMENTS,
              "ListDependencies refuses a component");
    }
    std::vector<RtSection*> sections(kMaxListed);
    const int32_t sectionCount = GetSections(configuration, sections.data(), kMaxListed);
    // A negative result from GetSections leaves this loop empty, so no unset entry is read.
    for (int32_t i = 0; i < sectionCount; ++i)
        GetSectionInfo(sections[static_cast<std::size_t>(i)], text, 64);
    RtStack* current = nullptr;
    RtStack* stacks[16];
    ListSoftwareStacks(configuration, &current, stacks, 16, 1);
    if (current != nullptr) {
        Check(GetSoftwareStackInfo(current, text, sizeof(text) - 1) >= RTPLAN_BUFFER_OVERFLOW,
              "GetSoftwareStackInfo of the current stack");
    }
}

// A change chosen by the control byte; the fallback is an install that nearly always works.
int32_t ChangeSomething(RtConfiguration* configuration, const std::vector<RtComponent*>& components,
                        unsigned choice, char* script, int32_t scriptSize) {
    // Both handles are looked up once, at the first change, and kept for the life of the process.
    static RtComponent* const shared1 = rtplan::fuzz::FixedPackage("shared1", "1.0");
    static RtComponent* const net = rtplan::fuzz::FixedPackage("net", "1.0");
    RtComponent* blockers[kMaxListed];
    // This start value sends cases 0 and 2 to the fallback install when there are no components to
    // remove.
    int32_t result = RTPLAN_INVALID_ARGUMENTS;
    switch (choice % 4) {
        case 0:
            if (!components.empty()) {
                RtComponent* first[1] = {components.front()};
                result =
                    Uninstall(configuration, first, 1, script, scriptSize, blockers, kMaxListed);
            }
            break;
        case 1: {
            RtComponent* request[1] = {net};
            result = Install(configuration, request, 1, script, scriptSize, nullptr, 0);
            break;
        }
        case 2:
            if (!components.empty()) {
                RtComponent* removal[1] = {components.back()};
                RtComponent* request[1] = {shared1};
                result = Change(configuration, removal, 1, request, 1, blockers, kMaxListed,
                                nullptr, 0, script, scriptSize);
            }
            break;
        default:
            result = UninstallAll(configuration, script, scriptSize);
            break;
    }
    if (result == RTPLAN_OK) return result;
    RtComponent* request[1] = {shared1};
    // The script buffer is used a second time here, so the code returned and the script belong to
    // the same call.
    return Install(configuration, request, 1, script, scriptSize, nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rtplan::fuzz::SetUpProcess();
    rtplan::fuzz::FixedCataloguePackages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no control byte, and size - 1 below would wrap round.
    if (size == 0) return 0;
    const unsigned control = data[0];
    const rtplan::fuzz::TargetKind& target =
        rtplan::fuzz::kTargets[control % rtplan::fuzz::kTargetCount];
    // The parts of the control byte overlap. For 0x84 (132) the reset bit is set, and 132 >> 2 =
    // 33 with 33 % 4 = 1 chooses the install of net; the target comes from 132 modulo the target
    // count.
    const bool reset = (control & 0x80) != 0;
    const std::string path = rtplan::fuzz::WriteWorkFile(
        "config.cdf", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    RtConfiguration* configuration = nullptr;
    const int32_t loaded = LoadConfiguration(path.c_str(), target.processor, target.osName,
                                             target.osVersion, reset ? 1 : 0, &configuration);
    if (reset) Check(loaded == RTPLAN_OK, "a load with reset always succeeds");
    if (loaded != RTPLAN_OK) {
        Check(configuration == nullptr, "a failed load hands out no configuration");
        Check(loaded == RTPLAN_FILE_IO_ERROR || loaded == RTPLAN_CORRUPT_CONFIGURATION ||
                  loaded == RTPLAN_UNSUPPORTED_FORMAT_VERSION,
              "a failed load returns a loader code");
        rtplan::fuzz::EmptyWorkFolder();
        return 0;
    }
    Check(configuration != nullptr, "a successful load hands out a configuration");
    const std::string problem =
        rtplan::fuzz::ModelProblem(rtplan::fuzz::ConfigurationOf(configuration));
    Check(problem.empty(), "a loaded configuration is consistent", problem);

    std::vector<RtComponent*> components(kMaxListed);
    const int32_t count = ListComponents(configuration, components.data(), kMaxListed);
    Check(count >= 0 && count <= kMaxListed, "ListComponents returns a count");
    // The count is checked first because a negative one, cast to std::size_t, would ask for an
    // enormous vector.
    components.resize(static_cast<std::size_t>(count));
    QueryLoaded(configuration, components);

    char script[4096] = {};
    const int32_t changed =
        ChangeSomething(configuration, components, control >> 2, script, sizeof(script) - 1);
    const std::string after =
        rtplan::fuzz::ModelProblem(rtplan::fuzz::ConfigurationOf(configuration));
    // This holds for failed changes too, so a refusal must not leave the model half altered.
    Check(after.empty(), "a changed configuration is consistent", after);
    if (changed == RTPLAN_OK) {
        const std::string written = rtplan::fuzz::WrittenOutputProblem(configuration, script);
        Check(written.empty(), "the written output is sound", written);
    }
    Check(DestroyConfiguration(configuration) == RTPLAN_OK, "the configuration is destroyed");
    rtplan::fuzz::EmptyWorkFolder();
    return 0;
}
