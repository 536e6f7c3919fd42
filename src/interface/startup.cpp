// SPDX-License-Identifier: Apache-2.0
// Start-up conversion of stack images: the conversion utility is run once and its input
// and output folders are scanned into the catalogue.
#include "interface/startup.h"

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "model/path_rules.h"
#include "platform/host_paths.h"
#include "platform/host_services.h"

namespace rtplan::interface {

namespace {

// Appends a path part with exactly one host separator between.
std::string AppendPathPart(std::string folder, const std::string& part) {
    if (folder.empty() || folder.back() != platform::kPathSeparator) {
        folder += platform::kPathSeparator;
    }
    folder += part;
    return folder;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void RunStartupConversion(catalogue::Catalogue& catalogue) {
    platform::HostServices& host = platform::Host();
    const std::optional<std::string> imageFolder = host.ImageFolder();
    if (!imageFolder || imageFolder->empty() || imageFolder->size() > kMaxImageFolderLength) {
        return;
    }

    const std::optional<std::string> dataFolder = host.MachineDataFolder();
    if (!dataFolder) {
        // Without an output folder the utility has nowhere to write.
        catalogue.FindPackages(*imageFolder);
        return;
    }
    const std::string outputFolder =
        AppendPathPart(*dataFolder, model::ToHostPath(kOutputFolderPart));
    // A folder that cannot be made is not fatal: the utility runs all the same and the
    // scan of that folder finds nothing.
    host.CreateFolders(outputFolder);

    const std::string utility =
        AppendPathPart(*imageFolder, model::ToHostPath(kUtilityPart) + platform::kExecutableSuffix);
    // The quotes are part of the arguments: the utility expects them around both paths.
    const std::vector<std::string> arguments{"kestrel", "-r", Quoted(*imageFolder),
                                             Quoted(outputFolder)};
    host.SpawnAndWait(utility, arguments);

    catalogue.FindPackages(*imageFolder);
    catalogue.FindPackages(outputFolder);
}

void EnsureStartupDone() noexcept {
    static bool done = false;
    if (done) return;
    // Marked first: a failure below is not retried by later calls.
    done = true;
    try {
        RunStartupConversion(catalogue::TheCatalogue());
    } catch (...) {
        // Whatever the conversion added stays; the call that triggered it goes on.
    }
}

}  // namespace rtplan::interface
