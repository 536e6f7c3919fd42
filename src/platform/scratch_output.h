// SPDX-License-Identifier: Apache-2.0
// A private scratch folder for trial output: while it is active, every temporary file the
// library makes goes into a new folder of its own, which is removed with everything in it
// when the scratch output ends. Nothing else of the host changes.
#ifndef RTPLAN_PLATFORM_SCRATCH_OUTPUT_H
#define RTPLAN_PLATFORM_SCRATCH_OUTPUT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure_detail.h"
#include "platform/host_services.h"

namespace rtplan::platform {

class ScratchOutput : public HostServices {
public:
    // Makes the folder below the host's temporary folder and becomes the active services.
    ScratchOutput();
    // Restores the services that were active and removes the folder.
    ~ScratchOutput() override;
    ScratchOutput(const ScratchOutput&) = delete;
    ScratchOutput& operator=(const ScratchOutput&) = delete;

    // False when the folder could not be made (temporary files then cannot be made either).
    bool Ready() const { return !folder_.empty(); }

    // Temporary files go into the scratch folder; everything else goes to the services
    // that were active before.
    std::optional<std::string> MakeTempFile(std::string_view prefix) override;

    std::optional<std::string> ReadFileBytes(const std::string& path) override;
    bool WriteTextFile(const std::string& path, std::string_view text) override;
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
    std::optional<PathInfo> Examine(const std::string& path) override;
    std::optional<std::string> RealPath(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool PathExists(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    std::optional<std::string> GetEnv(const std::string& name) override;
    bool CreateFolders(const std::string& path) override;
    std::optional<int> SpawnAndWait(const std::string& program,
                                    const std::vector<std::string>& argv) override;
    std::optional<std::string> ImageFolder() override;
    std::optional<std::string> MachineDataFolder() override;

private:
    HostServices& inner_;
    std::string marker_;  // the temporary file that reserved the folder's name
    std::string folder_;
    std::uint64_t made_ = 0;
    std::optional<FailureDetail> unready_;  // why the folder could not be made
    ScopedHostOverride override_;
};

}  // namespace rtplan::platform

#endif  // RTPLAN_PLATFORM_SCRATCH_OUTPUT_H
