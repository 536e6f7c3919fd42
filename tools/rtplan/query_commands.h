// SPDX-License-Identifier: Apache-2.0
// The commands that only ask: packages, show, status, stacks, stack show, linked, graph.
#ifndef RTPLAN_TOOLS_RTPLAN_QUERY_COMMANDS_H
#define RTPLAN_TOOLS_RTPLAN_QUERY_COMMANDS_H

#include "commands.h"

namespace rtplan::tool {

int ListPackagesCommand(CommandContext& context);
int ShowCommand(CommandContext& context);
int StatusCommand(CommandContext& context);
int StacksCommand(CommandContext& context);
int StackShowCommand(CommandContext& context);
int LinkedCommand(CommandContext& context);
int GraphCommand(CommandContext& context);

// Every stack the catalogue holds (all = true) or those offered for the session's
// configuration, and its current stack. Runs the library's stack listing.
std::vector<RtStack*> ListStacks(LibrarySession& session, bool all, RtStack** current);

// The sections of configuration: the catalogue's first, then the configuration's own
// (configuration null: the catalogue's only).
std::vector<RtSection*> Sections(RtConfiguration* configuration);
SectionInfo SectionInfoOf(RtSection* section);
// {name, version, title, abstract, features: [{name, version, select}]}.
Json SectionJson(const SectionInfo& section);
Json FeaturesJson(const std::vector<FeatureLine>& features);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_QUERY_COMMANDS_H
