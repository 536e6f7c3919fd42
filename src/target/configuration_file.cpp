// SPDX-License-Identifier: Apache-2.0
// The target configuration file: the CDF text of a whole configuration (current
// stack, sections, installed components) and writing it where the target keeps it.
#include "target/configuration_file.h"

#include <algorithm>
#include <memory>

#include "formats/cdf_writer.h"
#include "model/component.h"
#include "model/dependency.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "platform/failure_detail.h"
#include "platform/host_services.h"
#include "target/configuration.h"

namespace rtplan::target {

namespace {

// Whether the configuration loader resolves this dependency when it reads the
// file back: an installed component of its name (the last one added, ignoring
// case) that satisfies it.
bool ResolvesOnLoad(const Configuration& configuration, const model::BaseDependency& dependency) {
    const model::Component* found = configuration.FindInstalled(dependency.name());
    return found != nullptr && dependency.IsSatisfiedBy(*found);
}

}  // namespace

std::string ChooseCdfVersion(const Configuration& configuration) {
    std::string version = "1.4";
    for (const auto& component : configuration.Installed()) {
        if (!component->oldestCompatibleVersion.text().empty()) {
            version = "2.0";
            break;
        }
    }
    const model::SoftwareStack* stack = configuration.CurrentStack();
    if (stack != nullptr && !stack->validAddons.empty()) version = "3.0";
    return version;
}

std::string CdfFileText(const Configuration& configuration) {
    std::string out;
    out += "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"";
    out += ChooseCdfVersion(configuration);
    out += "\"?>\n";
    out += "<INSTALLATION>\n";
    formats::WriteStack(out, configuration.CurrentStack());
    for (const model::Section& section : configuration.Sections())
        formats::WriteSection(out, section);
    for (const auto& component : configuration.Installed()) {
        model::Package package = formats::PackageFromComponent(*component);
        // A dependency that no installed component satisfies (one met by a
        // System package, which never becomes an installed component) is left
        // out: the loader would refuse the whole file as corrupt for it, and
        // the target could never be loaded again. In memory such a link is
        // unresolved anyway, so nothing that planning uses is lost.
        auto& dependencies = package.dependencies;
        dependencies.erase(
            std::remove_if(dependencies.begin(), dependencies.end(),
                           [&configuration](const std::unique_ptr<model::BaseDependency>& d) {
                               return !d || !ResolvesOnLoad(configuration, *d);
                           }),
            dependencies.end());
        formats::WriteSoftpkg(out, package);
    }
    out += "</INSTALLATION>\n";
    return out;
}

model::ResultCode WriteCdfFile(const Configuration& configuration, const std::string& path) {
    std::string text = CdfFileText(configuration);
    if (!formats::FitsReadLimit(text)) {
        platform::NoteFailure(platform::FailureDetail{
            "write the configuration file", path, std::string(),
            platform::LimitHit{"configuration file size", platform::kMaxTextFileSize}});
        return model::ResultCode::FileIoError;
    }
    // A failed write is reported too: a configuration file cut short would not
    // describe the target.
    if (!platform::Host().WriteTextFile(path, text)) return model::ResultCode::FileIoError;
    return model::ResultCode::Success;
}

}  // namespace rtplan::target
