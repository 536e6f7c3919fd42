// SPDX-License-Identifier: Apache-2.0
// Plan folders: one folder per planned change holding the action script, the library's
// output files and plan.json, the record of what the plan was made from (the request,
// digests of the catalogue, the configuration and the INI files read) that tells whether
// the plan still fits the target.
#ifndef RTPLAN_TOOLS_RTPLAN_PLAN_FOLDER_H
#define RTPLAN_TOOLS_RTPLAN_PLAN_FOLDER_H

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "target_path.h"

namespace rtplan::tool {

using PlanJson = nlohmann::ordered_json;

inline constexpr const char* kPlanFileName = "plan.json";
inline constexpr const char* kPlanFolderPrefix = "rtplan-plan-";
inline constexpr int kPlanFormat = 1;

// Where plan folders are made: out when given, else $TMPDIR when set, else /tmp.
std::filesystem::path PlanBase(const std::string& out);

// A plan folder while it is made. The library's output goes into it while TMPDIR points at
// it (PointTemporaryFolder). Unless kept, it is removed with everything in it when this
// object goes, so that refused and failed requests leave nothing behind.
class NewPlanFolder {
public:
    NewPlanFolder() = default;
    ~NewPlanFolder();
    NewPlanFolder(const NewPlanFolder&) = delete;
    NewPlanFolder& operator=(const NewPlanFolder&) = delete;

    // Makes a fresh folder under base (base is created when missing, and removed again
    // with the folder when it is still empty then).
    bool Create(const std::filesystem::path& base, std::string& problem);
    // Points TMPDIR at the folder until this object goes.
    void PointTemporaryFolder();
    const std::filesystem::path& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    std::filesystem::path madeBase_;  // the base, when this object made it
    bool kept_ = false;
    bool pointed_ = false;
    bool hadTemporary_ = false;
    std::string previousTemporary_;
};

// A JSON document the tool writes (replacing the file as a whole) and reads back; reading
// fails for anything but a JSON object.
bool WriteJsonDocument(const std::filesystem::path& path, const PlanJson& doc,
                       std::string& problem);
bool ReadJsonDocument(const std::filesystem::path& path, PlanJson& doc, std::string& problem);

// Reads the plan.json of folder.
bool ReadPlan(const std::filesystem::path& folder, PlanJson& plan, std::string& problem);
// Writes the plan.json of folder (replacing it as a whole).
bool WritePlan(const std::filesystem::path& folder, const PlanJson& plan, std::string& problem);
// True when folder holds a plan.json.
bool IsPlanFolder(const std::filesystem::path& folder);

// The CDF files a catalogue folder scan reads (names ending in .cdf in any letter case,
// folders whose names begin with a dot skipped), files of a folder before its subfolders.
std::vector<std::filesystem::path> CatalogueFolderFiles(const std::filesystem::path& folder);

// {"path": path, "sha256": digest or null when the file cannot be read}.
PlanJson FileDigest(const std::filesystem::path& path);

// What changed since the plan was made, one sentence each; empty when the plan still
// fits. root is the target folder the plan is to run into.
std::vector<std::string> StaleReasons(const PlanJson& plan, const std::filesystem::path& planFolder,
                                      const TargetRoot& root);

// The plan folders directly below base, oldest first.
std::vector<std::filesystem::path> FindPlanFolders(const std::filesystem::path& base);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_PLAN_FOLDER_H
