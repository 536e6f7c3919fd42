// SPDX-License-Identifier: Apache-2.0
// The examples installed with the tool (below <prefix>/share/doc/rtplan/examples): a
// read-only reference, so changes are never carried out in them.
#ifndef RTPLAN_TOOLS_RTPLAN_INSTALLED_EXAMPLES_H
#define RTPLAN_TOOLS_RTPLAN_INSTALLED_EXAMPLES_H

#include <filesystem>

namespace rtplan::tool {

// Throws ToolError (usage) when folder lies in the installed examples folder of this tool,
// telling the user to copy the example target first. what names the refused action.
void RefuseInstalledExamples(const std::filesystem::path& folder, const char* what);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_INSTALLED_EXAMPLES_H
