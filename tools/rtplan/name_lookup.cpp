// SPDX-License-Identifier: Apache-2.0
// Resolves package, component and stack names given on the command line.
#include "name_lookup.h"

#include <algorithm>

#include "library_calls.h"
#include "output.h"
#include "tool_error.h"

namespace rtplan::tool {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.empty() || part.size() > text.size()) return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (EqualNoCase(text.substr(i, part.size()), part)) return true;
    }
    return false;
}

bool Matches(const ComponentInfo& info, const NameArgument& argument) {
    bool named = EqualNoCase(info.identity.name, argument.name) ||
                 (!info.identity.title.empty() && EqualNoCase(info.identity.title, argument.name));
    return named &&
           (argument.version.empty() || VersionsEqual(info.identity.version, argument.version));
}

bool SameDescription(const ComponentInfo& a, const ComponentInfo& b) {
    auto sameOs = [](const std::vector<OsEntryText>& x, const std::vector<OsEntryText>& y) {
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i].name != y[i].name || x[i].version != y[i].version) return false;
        }
        return true;
    };
    return a.identity.name == b.identity.name && a.identity.version == b.identity.version &&
           a.identity.title == b.identity.title && a.processors == b.processors &&
           sameOs(a.osEntries, b.osEntries) && a.visibility == b.visibility &&
           a.abstract == b.abstract && a.deviceClasses == b.deviceClasses &&
           a.versionHidden == b.versionHidden &&
           a.oldestCompatibleVersion == b.oldestCompatibleVersion;
}

std::string Describe(const ComponentInfo& info) {
    std::string text = DisplayName(info.identity) + " (" + info.identity.name + ")";
    std::string hardware = info.processors;
    for (const std::string& deviceClass : info.deviceClasses) {
        hardware += (hardware.empty() ? "" : ",") + deviceClass;
    }
    if (!hardware.empty()) text += " for " + hardware;
    return text;
}

struct Candidate {
    RtComponent* handle;
    ComponentInfo info;
};

std::vector<std::string> Descriptions(const std::vector<Candidate>& candidates) {
    std::vector<std::string> texts;
    for (const Candidate& candidate : candidates) texts.push_back(Describe(candidate.info));
    return texts;
}

[[noreturn]] void Unknown(const std::string& what, std::string_view argument,
                          const std::vector<Candidate>& known) {
    NameArgument name = SplitNameArgument(argument);
    std::vector<Candidate> similar;
    for (const Candidate& candidate : known) {
        if (ContainsNoCase(candidate.info.identity.name, name.name) ||
            ContainsNoCase(candidate.info.identity.title, name.name) ||
            EqualNoCase(candidate.info.identity.name, name.name) ||
            EqualNoCase(candidate.info.identity.title, name.name)) {
            similar.push_back(candidate);
        }
    }
    std::string message = "unknown " + what + " \"" + std::string(argument) + "\"";
    if (!similar.empty()) message += "; did you mean one of these?";
    throw ToolError(kExitUsage, message, 0, Descriptions(similar));
}

// The distinct values field gives the candidates, joined: "PPC4, ARM7".
template <typename Field>
std::string DistinctValues(const std::vector<Candidate>& candidates, Field field) {
    std::vector<std::string> values;
    for (const Candidate& candidate : candidates) {
        std::string value = field(candidate.info);
        if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(value);
    }
    std::string text;
    if (values.size() < 2) return text;
    for (const std::string& value : values) text += (text.empty() ? "" : ", ") + value;
    return text;
}

// Several candidates of one name are variants of one package for different targets: no
// GUID or version tells them apart, only what the target is. Otherwise the GUID does.
[[noreturn]] void Ambiguous(const std::string& what, std::string_view argument,
                            const std::vector<Candidate>& candidates) {
    bool oneName = true;
    for (const Candidate& candidate : candidates)
        oneName = oneName &&
                  EqualNoCase(candidate.info.identity.name, candidates.front().info.identity.name);
    std::string message = "\"" + std::string(argument) + "\" names more than one " + what;
    if (oneName) {
        std::vector<std::string> options;
        std::string processors =
            DistinctValues(candidates, [](const ComponentInfo& info) { return info.processors; });
        if (!processors.empty()) options.push_back("--processor (" + processors + ")");
        std::string groups = DistinctValues(candidates, [](const ComponentInfo& info) {
            std::string text;
            for (const std::string& group : info.deviceClasses)
                text += (text.empty() ? "" : ",") + group;
            return text;
        });
        if (!groups.empty()) options.push_back("--device-group (" + groups + ")");
        std::string systems = DistinctValues(
            candidates, [](const ComponentInfo& info) { return OsEntriesText(info.osEntries); });
        if (!systems.empty()) options.push_back("--os (" + systems + ")");
        message += ": variants of one package for different targets; pick one with ";
        for (std::size_t i = 0; i < options.size(); ++i)
            message += (i == 0 ? "" : i + 1 == options.size() ? " or " : ", ") + options[i];
        message += options.empty() ? "a target" : " or a target";
        message += " (--target-root DIR or --config FILE) that tells them apart";
    } else {
        message += "; give the GUID of the one you mean";
    }
    throw ToolError(kExitUsage, message, 0, Descriptions(candidates));
}

// The candidates among handles that name matches, in handle order. None is an unknown
// what: the error lists the similar ones among all handles.
std::vector<Candidate> MatchingCandidates(const std::vector<RtComponent*>& handles,
                                          const NameArgument& name, const std::string& what,
                                          std::string_view argument) {
    std::vector<Candidate> known;
    std::vector<Candidate> matches;
    for (RtComponent* handle : handles) {
        Candidate candidate{handle, LibrarySession::Info(handle)};
        if (Matches(candidate.info, name)) matches.push_back(candidate);
        known.push_back(std::move(candidate));
    }
    if (matches.empty()) Unknown(what, argument, known);
    return matches;
}

}  // namespace

std::vector<uint32_t> VersionComponents(std::string_view text) {
    std::vector<uint32_t> components;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        std::size_t i = 0;
        while (i < part.size() && (part[i] == ' ' || (part[i] >= '\t' && part[i] <= '\r'))) ++i;
        bool negative = false;
        if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
        uint32_t value = 0;
        for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
            value = value * 10u + static_cast<uint32_t>(part[i] - '0');
        }
        components.push_back(negative ? 0u - value : value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    while (!components.empty() && components.back() == 0) components.pop_back();
    return components;
}

bool VersionsEqual(std::string_view a, std::string_view b) {
    return VersionComponents(a) == VersionComponents(b);
}

bool VersionLower(std::string_view a, std::string_view b) {
    return VersionComponents(a) < VersionComponents(b);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

NameArgument SplitNameArgument(std::string_view argument) {
    std::size_t at = argument.rfind('@');
    if (at != std::string_view::npos && at > 0 && at + 1 < argument.size() &&
        argument[at + 1] >= '0' && argument[at + 1] <= '9') {
        return NameArgument{std::string(argument.substr(0, at)),
                            std::string(argument.substr(at + 1))};
    }
    return NameArgument{std::string(argument), std::string()};
}

RtComponent* FindPackage(const LibrarySession& session, std::string_view argument) {
    NameArgument name = SplitNameArgument(argument);
    std::vector<Candidate> matches =
        MatchingCandidates(session.AllPackages(), name, "package", argument);

    // Variants that fit the target come first; when none fits, all stay, so that the
    // planner itself refuses the request with its reason.
    std::vector<RtComponent*> fitting = session.FittingPackages();
    std::vector<Candidate> narrowed;
    for (const Candidate& candidate : matches) {
        for (RtComponent* handle : fitting) {
            if (handle == candidate.handle) {
                narrowed.push_back(candidate);
                break;
            }
        }
    }
    if (!narrowed.empty()) matches = std::move(narrowed);

    for (const Candidate& candidate : matches) {
        if (!EqualNoCase(candidate.info.identity.name, matches.front().info.identity.name)) {
            Ambiguous("package", argument, matches);
        }
    }
    // Several versions of one package: the newest, as the planner's own choice would be.
    if (name.version.empty()) {
        std::string highest = matches.front().info.identity.version;
        for (const Candidate& candidate : matches) {
            if (VersionLower(highest, candidate.info.identity.version))
                highest = candidate.info.identity.version;
        }
        std::vector<Candidate> newest;
        for (const Candidate& candidate : matches) {
            if (VersionsEqual(candidate.info.identity.version, highest))
                newest.push_back(candidate);
        }
        matches = std::move(newest);
    }
    // The same package read twice (or from two copies of a file) is one package.
    std::vector<Candidate> distinct;
    for (const Candidate& candidate : matches) {
        bool seen = false;
        for (const Candidate& kept : distinct)
            seen = seen || SameDescription(kept.info, candidate.info);
        if (!seen) distinct.push_back(candidate);
    }
    if (distinct.size() > 1) Ambiguous("package", argument, distinct);
    return distinct.front().handle;
}

RtComponent* FindComponentIfAny(const LibrarySession& session, std::string_view argument) {
    NameArgument name = SplitNameArgument(argument);
    RtComponent* found = nullptr;
    for (RtComponent* handle : session.Installed()) {
        if (Matches(LibrarySession::Info(handle), name)) {
            if (found != nullptr) return FindComponent(session, argument);  // reports the ambiguity
            found = handle;
        }
    }
    return found;
}

RtComponent* FindComponent(const LibrarySession& session, std::string_view argument,
                           RtConfiguration* configuration) {
    NameArgument name = SplitNameArgument(argument);
    std::vector<Candidate> matches =
        MatchingCandidates(session.Installed(configuration), name, "installed component", argument);
    if (matches.size() > 1) Ambiguous("installed component", argument, matches);
    return matches.front().handle;
}

RtStack* FindStack(const std::vector<RtStack*>& stacks, std::string_view argument) {
    std::vector<RtStack*> matches;
    std::vector<std::string> all;
    std::vector<std::string> descriptions;
    for (RtStack* stack : stacks) {
        StackInfo info = LibrarySession::StackInfoOf(stack);
        std::string description = StackLabel(info);
        all.push_back(description);
        // The empty stack answers to its shown title, with or without the parentheses.
        std::string title = StackTitle(info);
        bool bare = title.size() > 2 && title.front() == '(' && title.back() == ')' &&
                    EqualNoCase(title.substr(1, title.size() - 2), argument);
        if (EqualNoCase(info.name, argument) || EqualNoCase(title, argument) || bare) {
            matches.push_back(stack);
            descriptions.push_back(description);
        }
    }
    if (matches.empty()) {
        std::string message = "unknown software stack \"" + std::string(argument) + "\"";
        message += all.empty() ? "; the catalogue holds no software stack" : "; the stacks are:";
        throw ToolError(kExitUsage, message, 0, all);
    }
    if (matches.size() > 1) {
        throw ToolError(kExitUsage,
                        "\"" + std::string(argument) + "\" names more than one software stack", 0,
                        descriptions);
    }
    return matches.front();
}

}  // namespace rtplan::tool
