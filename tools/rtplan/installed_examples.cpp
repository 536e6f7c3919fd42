// SPDX-License-Identifier: Apache-2.0
// Finds the installed examples folder from the tool's own location and refuses changes in it.
#include "installed_examples.h"

#include <algorithm>
#include <system_error>

#include "tool_error.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// The examples folder of the installation the running tool belongs to; empty when the tool
// does not know it (a build tree, or a system without /proc).
fs::path InstalledExamplesFolder() {
#ifdef RTPLAN_EXAMPLES_FROM_BIN
    std::error_code ec;
    fs::path examples(RTPLAN_EXAMPLES_FROM_BIN);
    if (examples.is_relative()) {
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return fs::path();
        examples = self.parent_path() / examples;
    }
    fs::path canonical = fs::canonical(examples, ec);
    return ec ? fs::path() : canonical;
#else
    return fs::path();
#endif
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
    auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return mismatch.first == folder.end();
}

}  // namespace

void RefuseInstalledExamples(const fs::path& folder, const char* what) {
    fs::path examples = InstalledExamplesFolder();
    if (examples.empty()) return;
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec || !IsWithin(canonical, examples)) return;
    throw ToolError(kExitUsage,
                    std::string(what) + ": " + folder.string() +
                        " belongs to the installed examples, a read-only reference; copy the "
                        "example target first (cp -r " +
                        (examples / "target").string() + " DIR) and use the copy");
}

}  // namespace rtplan::tool
