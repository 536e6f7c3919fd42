// SPDX-License-Identifier: Apache-2.0
// Plans and explanations from the extension interface, and the commands that print them.
#include "explain_commands.h"

#include <string>

#include "library_calls.h"
#include "name_lookup.h"
#include "rtplan_ext.h"
#include "tool_error.h"

namespace rtplan::tool {

namespace {

int32_t Count(const std::vector<RtComponent*>& handles) {
    return static_cast<int32_t>(handles.size());
}

RtComponent** Data(std::vector<RtComponent*>& handles) {
    return handles.empty() ? nullptr : handles.data();
}

}  // namespace

Document FetchDocument(const std::function<int32_t(char*, int32_t)>& call, const char* what) {
    int32_t length = call(nullptr, 0);
    std::string text;
    // The document of the same question does not change between the two calls; a longer
    // one (the library's state changed in between) is measured again.
    for (int attempt = 0; attempt < 3 && length >= 0; ++attempt) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        int32_t written = call(text.data(), static_cast<int32_t>(text.size()));
        if (written >= 0 && written <= length) {
            text.resize(static_cast<std::size_t>(written));
            return Document::parse(text);
        }
        length = written;
    }
    // No document is a failure of the library (a scratch file it could not write, memory),
    // never a refusal: the last error names the cause.
    throw ToolError(kExitFailed, std::string("making the ") + what + " failed",
                    length < 0 ? length : RTPLAN_INTERNAL_ERROR);
}

Document LastErrorDocument() {
    int32_t length = rtplan_last_error(nullptr, 0);
    if (length < 0) return Document::object();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    if (rtplan_last_error(text.data(), static_cast<int32_t>(text.size())) != length)
        return Document::object();
    text.resize(static_cast<std::size_t>(length));
    return Document::parse(text);
}

Document PlanChange(LibrarySession& session, PlanRequest request) {
    return FetchDocument(
        [&](char* out, int32_t size) {
            return rtplan_plan_change(session.Configuration(), Data(request.uninstall),
                                      Count(request.uninstall), Data(request.install),
                                      Count(request.install), request.stack, Data(request.addons),
                                      Count(request.addons), out, size);
        },
        "plan");
}

void ReportPlan(CommandContext& context, const Document& plan, bool refusalDetail) {
    context.doc["plan"] = plan;
    if (context.json) return;
    PrintDiff(context.out, plan);
    if (!refusalDetail) return;
    // The check's own verdict was printed above; the change itself runs the request checks
    // too (duplicates, hardware, OS name), so its verdict is told where it differs.
    const bool sameAsCheck = context.doc.contains("code") && context.doc["code"] == plan["code"];
    if (plan["verdict"] == "refused" && !sameAsCheck) {
        context.out << "The change itself: refused: " << plan["message"].get<std::string>()
                    << " (code " << plan["code"].get<int>() << ", "
                    << plan["codeName"].get<std::string>() << ")\n";
    }
    PrintRefusalDetail(context.out, plan);
}

int WhyCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RtComponent* component = FindComponentIfAny(session, context.Args().names.front());
    if (component == nullptr) component = FindPackage(session, context.Args().names.front());
    Document why = FetchDocument(
        [&](char* out, int32_t size) {
            return rtplan_why(session.Configuration(), component, out, size);
        },
        "why document");
    context.doc["why"] = why;
    if (!context.json) PrintWhy(context.out, why);
    return why["installed"].get<bool>() ? kExitSuccess : kExitRefused;
}

int WhyNotCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RtComponent* package = FindPackage(session, context.Args().names.front());
    Document whyNot = FetchDocument(
        [&](char* out, int32_t size) {
            return rtplan_why_not(session.Configuration(), package, out, size);
        },
        "why-not document");
    context.doc["whyNot"] = whyNot;
    if (!context.json) PrintWhyNot(context.out, whyNot);
    return kExitSuccess;
}

int WhatBreaksCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RtComponent* component = FindComponent(session, context.Args().names.front());
    Document whatBreaks = FetchDocument(
        [&](char* out, int32_t size) {
            return rtplan_what_breaks(session.Configuration(), component, out, size);
        },
        "what-breaks document");
    context.doc["whatBreaks"] = whatBreaks;
    if (!context.json) PrintWhatBreaks(context.out, whatBreaks);
    return kExitSuccess;
}

}  // namespace rtplan::tool
