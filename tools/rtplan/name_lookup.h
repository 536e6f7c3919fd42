// SPDX-License-Identifier: Apache-2.0
// Turns the names a user types (GUIDs or titles, ignoring case, optionally NAME@VERSION)
// into package, component and stack handles, with the candidates when a name is unknown
// or ambiguous.
#ifndef RTPLAN_TOOLS_RTPLAN_NAME_LOOKUP_H
#define RTPLAN_TOOLS_RTPLAN_NAME_LOOKUP_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library_session.h"
#include "rtplan.h"

namespace rtplan::tool {

// A version text taken apart as the planner compares versions: dot-separated parts read
// as unsigned numbers (digits up to the first other character), trailing zeros dropped.
std::vector<uint32_t> VersionComponents(std::string_view text);
bool VersionsEqual(std::string_view a, std::string_view b);
bool VersionLower(std::string_view a, std::string_view b);

// ASCII case-insensitive equality, as the planner compares names.
bool EqualNoCase(std::string_view a, std::string_view b);

// "Data Logger@1.1" -> name "Data Logger", version "1.1". The text after the last "@" is
// taken as a version only when it starts with a digit.
struct NameArgument {
    std::string name;
    std::string version;  // empty when none was given
};
NameArgument SplitNameArgument(std::string_view argument);

// The catalogue package the argument names. Among several matches the ones that fit the
// target are preferred; several versions of one package give the highest unless a
// version was given; packages that are the same in every described field count as one.
// Throws ToolError (usage) listing the candidates when the name is unknown or stays
// ambiguous (two different packages, or variants the target description cannot tell apart).
RtComponent* FindPackage(const LibrarySession& session, std::string_view argument);

// The installed component of configuration (default: the session's) the argument names.
RtComponent* FindComponent(const LibrarySession& session, std::string_view argument,
                           RtConfiguration* configuration = nullptr);

// An installed component matching the argument, or null (no error) when there is none.
RtComponent* FindComponentIfAny(const LibrarySession& session, std::string_view argument);

// The stack among stacks whose name or title equals the argument ignoring case.
RtStack* FindStack(const std::vector<RtStack*>& stacks, std::string_view argument);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_NAME_LOOKUP_H
