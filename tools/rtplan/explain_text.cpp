// SPDX-License-Identifier: Apache-2.0
// Text forms of the extension interface's documents.
#include "explain_text.h"

#include <cstddef>
#include <sstream>
#include <string>

#include "info_text.h"

namespace rtplan::tool {

namespace {

// Turns the planner's JSON documents into indented text on a stream, without changing them. Small
// label helpers are shared by all the printers, and they read optional strings through one lookup
// that gives an empty string when the member is absent, null or not a string. Needs and candidates
// print each other recursively, which draws the explanation tree, and a refused plan runs through
// detail, explanation and fixes in that order. Members read with [] have to be present, because
// the documents are const and nothing can be inserted for a missing key; null is accepted where
// the code tests the type first.
std::string Text(const Document& object, const char* member) {
    auto found = object.find(member);
    if (found == object.end() || !found->is_string()) return std::string();
    return found->get<std::string>();
}

std::string DependencyText(const Document& dependency) {
    std::string title = Text(dependency, "title");
    if (title.empty()) title = Text(dependency, "name");
    return title + " " + Text(dependency, "bound");
}

// Each link gives its label and, unless its dependency is null, the need that leads on. Two links
// A 1.0 and B 2.1, the first with a dependency on B bound to ">= 2", read "A 1.0 (needs B >= 2) ->
// B 2.1".
std::string ChainText(const Document& chain) {
    std::string text;
    for (const Document& link : chain) {
        if (!text.empty()) text += " -> ";
        text += IdentityLabel(link["component"]);
        if (!link["dependency"].is_null())
            text += " (needs " + DependencyText(link["dependency"]) + ")";
    }
    return text;
}

// Picks the version part from whichever ends are present: from 1.0 and to 1.2 give "Data Logger
// 1.0 -> 1.2", while a single end, or two equal ones, gives one version. Null stands for an absent
// end and becomes an empty string here.
std::string EntryLabel(const Document& entry) {
    std::string title = Text(entry, "title");
    if (title.empty()) title = Text(entry, "name");
    std::string from = entry["from"].is_string() ? entry["from"].get<std::string>() : "";
    std::string to = entry["to"].is_string() ? entry["to"].get<std::string>() : "";
    if (!from.empty() && !to.empty() && from != to) return title + " " + from + " -> " + to;
    const std::string& version = to.empty() ? from : to;
    // A title that names its version already ("Nimbus RTOS 12.1") is not given it twice.
    if (version.empty() || TitleEndsWithVersion(title, version)) return title;
    return title + " " + version;
}

// The diff entry's action in words: the document's own words, except where they are terms of
// the document ("removeUnneeded": the reason says why it goes; "system": a sent OS update).
std::string ActionText(const Document& entry) {
    const std::string action = Text(entry, "action");
    if (action == "removeUnneeded") return "remove";
    if (action == "system") return "OS update";
    return action;
}

// Declared ahead because needs list candidates and candidates list their own needs in turn.
void PrintNeed(std::ostream& out, const Document& need, const std::string& indent);

// Writes one candidate line, then its needs four columns deeper. The first line has to end in a
// newline even when no needs follow, since PrintNeed looks for that newline to insert a repeat
// count.
void PrintCandidate(std::ostream& out, const Document& candidate, const std::string& indent) {
    std::string outcome = Text(candidate, "outcome");
    if (outcome == "passedOver") outcome = "passed over";
    out << indent << IdentityLabel(candidate["package"]) << ": " << outcome;
    std::string reason = Text(candidate["reason"], "text");
    // A chosen candidate needs no justification, so its reason is left out. The test reads the
    // document's member again because the local outcome may have been reworded.
    if (!reason.empty() && Text(candidate, "outcome") != "chosen") out << ": " << reason;
    out << '\n';
    for (const Document& need : candidate["needs"]) PrintNeed(out, need, indent + "    ");
}

// Prints the need itself, then the installed component it concerns, if there is one, then the
// candidates considered. The explanatory text appears only for an unmet need, as a met one already
// names what meets it.
void PrintNeed(std::ostream& out, const Document& need, const std::string& indent) {
    out << indent << "needs " << DependencyText(need["dependency"]) << ": ";
    if (need["met"].get<bool>()) {
        out << "met by " << IdentityLabel(need["metBy"]);
    } else {
        out << "UNMET";
    }
    std::string text = Text(need, "text");
    if (!need["met"].get<bool>() && !text.empty()) out << " (" << text << ")";
    out << '\n';
    const Document& installed = need["installed"];
    if (installed.is_object()) {
        out << indent << "    installed " << IdentityLabel(installed["component"]) << ": "
            << (installed["mayStay"].get<bool>() ? "may stay" : "cannot stay");
        std::string why = Text(installed, "text");
        if (!why.empty()) out << " (" << why << ")";
        out << '\n';
    }
    // Packages of one name and version built for different hardware read alike here: a run of
    // identical candidate lines is printed once, with how many packages it stands for.
    std::string previous;
    // Zero means that no candidate has been buffered yet, which keeps the first one from being
    // compared with the empty string.
    std::size_t repeats = 0;
    // Prints the buffered run. For three equal candidates " [3 packages]" goes in before the first
    // newline, so it ends the candidate's own line and the lines of its needs below stay as they
    // are.
    auto flush = [&]() {
        if (repeats > 1)
            previous.insert(previous.find('\n'), " [" + std::to_string(repeats) + " packages]");
        out << previous;
    };
    for (const Document& candidate : need["candidates"]) {
        // The candidate is rendered into a string first so that its whole subtree takes part in
        // the comparison: two candidates with the same heading but different needs stay separate.
        // Only neighbours are compared, so equal candidates with another between them are printed
        // twice.
        std::ostringstream text;
        PrintCandidate(text, candidate, indent + "    ");
        if (repeats > 0 && text.str() == previous) {
            ++repeats;
            continue;
        }
        if (repeats > 0) flush();
        previous = text.str();
        repeats = 1;
    }
    // The loop flushes a run only when a different candidate follows, so the last run is still
    // waiting here.
    if (repeats > 0) flush();
}

// The short form of a diff used under a fix: actions and labels without reasons, and a line of its
// own when the diff is empty.
void PrintSummary(std::ostream& out, const Document& plan, const std::string& indent) {
    if (plan["diff"].empty()) {
        out << indent << "nothing changes\n";
        return;
    }
    for (const Document& entry : plan["diff"])
        out << indent << ActionText(entry) << " " << EntryLabel(entry) << '\n';
}

}  // namespace

std::string IdentityLabel(const Document& identity) {
    if (!identity.is_object()) return "-";
    std::string label = Text(identity, "title");
    if (label.empty()) label = Text(identity, "name");
    std::string version = Text(identity, "version");
    if (!version.empty()) label += " " + version;
    return label;
}

void PrintDiff(std::ostream& out, const Document& plan) {
    // A plan with any other verdict prints nothing here; PrintRefusalDetail covers the refused
    // ones.
    if (Text(plan, "verdict") != "accepted") return;
    out << "The change:\n";
    if (plan["diff"].empty()) out << "  nothing is installed or removed\n";
    // A first pass finds the widest left column so that the reasons line up. With a width of 20,
    // an entry of 12 characters is padded with 20 - 12 + 2 = 10 blanks, and the widest entry still
    // gets two.
    std::size_t width = 0;
    for (const Document& entry : plan["diff"]) {
        width = std::max(width, ActionText(entry).size() + 1 + EntryLabel(entry).size());
    }
    for (const Document& entry : plan["diff"]) {
        std::string left = ActionText(entry) + " " + EntryLabel(entry);
        out << "  " << left << std::string(width - left.size() + 2, ' ')
            << Text(entry["reason"], "text") << '\n';
    }
    const Document& stack = plan["stack"];
    // A null stack gives an empty action, and an action not named below prints no line.
    std::string action = Text(stack, "action");
    if (action == "dropped") {
        out << "  the current stack " << IdentityLabel(stack["from"]) << " is dropped\n";
    } else if (action == "set" || action == "replaced") {
        out << "  the stack becomes " << IdentityLabel(stack["to"]);
        if (action == "replaced") out << " (was " << IdentityLabel(stack["from"]) << ")";
        out << '\n';
    }
    if (plan["os"].is_object()) {
        out << "  the target's OS " << Text(plan["os"], "name") << " goes from "
            << Text(plan["os"], "from") << " to " << Text(plan["os"], "to") << '\n';
    }
    const Document& files = plan["files"];
    // The file line depends on a configuration being named; the sent and deleted lists are only
    // counted.
    if (files["configuration"].is_string()) {
        out << "Files: " << files["sent"].size() << " sent, " << files["deleted"].size()
            << " deleted";
        for (const Document& ini : files["ini"]) {
            out << "; " << Text(ini, "target")
                << (Text(ini, "action") == "delete" ? " deleted" : " written");
        }
        out << '\n';
    }
}

void PrintExplanation(std::ostream& out, const Document& explanation) {
    // Null is accepted, so callers can pass the member on without testing it.
    if (!explanation.is_object()) return;
    std::string summary = Text(explanation, "summary");
    if (!summary.empty()) out << "Cause: " << summary << '\n';
    bool any = !explanation["problems"].empty() || !explanation["roots"].empty();
    if (any) out << "Why:\n";
    for (const Document& problem : explanation["problems"]) {
        out << "  " << Text(problem, "text") << '\n';
        // The chain is optional: it may be missing altogether as well as empty, hence the test
        // before [] is used.
        if (problem.contains("chain") && !problem["chain"].empty())
            out << "    " << ChainText(problem["chain"]) << '\n';
    }
    for (const Document& root : explanation["roots"]) {
        out << "  " << IdentityLabel(root["package"]) << ": "
            << (Text(root, "outcome") == "ok" ? "can be resolved" : "refused");
        std::string text = Text(root, "text");
        if (!text.empty()) out << " (" << text << ")";
        out << '\n';
        for (const Document& blocked : root["blockedReplacements"])
            out << "    " << Text(blocked, "text") << '\n';
        for (const Document& need : root["needs"]) PrintNeed(out, need, "    ");
    }
    if (explanation["os"].is_object()) out << "  " << Text(explanation["os"], "text") << '\n';
}

void PrintFixes(std::ostream& out, const Document& fixes, const Document& noFix) {
    if (fixes.empty()) {
        // The reason for having no fix is looked at only when the list is empty, and a null reason
        // prints nothing.
        if (noFix.is_string()) out << "No fix: " << noFix.get<std::string>() << '\n';
        return;
    }
    out << "Fixes (each checked by the planner):\n";
    std::size_t number = 0;
    for (const Document& fix : fixes) {
        out << "  " << ++number << ". " << Text(fix, "text") << '\n';
        out << "     the planner's result: " << Text(fix["plan"], "verdict") << '\n';
        // Shows what the fix would do according to the plan stored with it, indented below the
        // verdict.
        PrintSummary(out, fix["plan"], "       ");
    }
}

void PrintRefusalDetail(std::ostream& out, const Document& plan) {
    if (Text(plan, "verdict") != "refused") return;
    if (plan["detail"].is_string()) out << "Detail: " << plan["detail"].get<std::string>() << '\n';
    PrintExplanation(out, plan["explanation"]);
    PrintFixes(out, plan["fixes"], plan["noFix"]);
}

void PrintWhy(std::ostream& out, const Document& why) {
    out << Text(why, "text") << '\n';
    for (const Document& chain : why["chains"]) out << "  " << ChainText(chain) << '\n';
}

void PrintWhyNot(std::ostream& out, const Document& whyNot) {
    if (whyNot["installable"].get<bool>()) {
        out << IdentityLabel(whyNot["package"]) << " can be installed.\n";
    } else {
        out << IdentityLabel(whyNot["package"])
            << " cannot be installed: " << Text(whyNot, "message") << " ("
            << Text(whyNot, "codeName") << ")\n";
    }
    // Printed for both answers, since an installable package can have an explanation as well; the
    // fixes below are for the refused case alone.
    PrintExplanation(out, whyNot["explanation"]);
    if (!whyNot["installable"].get<bool>()) PrintFixes(out, whyNot["fixes"], whyNot["noFix"]);
}

void PrintWhatBreaks(std::ostream& out, const Document& whatBreaks) {
    const std::string label = IdentityLabel(whatBreaks["component"]);
    // Both answers end in the same list of what goes along. A blocked removal first names its
    // blockers with their chains, and closes with the fixes.
    if (whatBreaks["removable"].get<bool>()) {
        out << "Removing " << label << " takes along:\n";
    } else {
        out << "Removing " << label << " is blocked:\n";
        for (const Document& blocker : whatBreaks["blockedBy"]) {
            out << "  " << Text(blocker, "text") << '\n';
            out << "    " << ChainText(blocker["chain"]) << '\n';
        }
        out << "It would take along:\n";
    }
    if (whatBreaks["takesAlong"].empty()) out << "  nothing else\n";
    for (const Document& entry : whatBreaks["takesAlong"])
        out << "  " << ActionText(entry) << " " << EntryLabel(entry) << "  "
            << Text(entry["reason"], "text") << '\n';
    if (!whatBreaks["removable"].get<bool>())
        PrintFixes(out, whatBreaks["fixes"], whatBreaks["noFix"]);
}

}  // namespace rtplan::tool
