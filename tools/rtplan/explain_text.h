// SPDX-License-Identifier: Apache-2.0
// The plan, why, why-not and what-breaks documents of the extension interface in words:
// the diff with reasons, the explanation tree and the checked fixes.
#ifndef RTPLAN_TOOLS_RTPLAN_EXPLAIN_TEXT_H
#define RTPLAN_TOOLS_RTPLAN_EXPLAIN_TEXT_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace rtplan::tool {

using Document = nlohmann::ordered_json;

// "Data Logger 1.1" (the name when there is no title); "-" for null.
std::string IdentityLabel(const Document& identity);

// The diff of a plan, one entry a line with its reason, then the stack, OS and file lines.
void PrintDiff(std::ostream& out, const Document& plan);

// The verdict, the cause, the explanation tree and the fixes of a refused plan (nothing
// for an accepted one).
void PrintRefusalDetail(std::ostream& out, const Document& plan);

// The explanation tree alone (the "explanation" member of a plan or why-not document).
void PrintExplanation(std::ostream& out, const Document& explanation);

// The fixes, each with its steps and the plan the planner checked; or why there is none.
void PrintFixes(std::ostream& out, const Document& fixes, const Document& noFix);

void PrintWhy(std::ostream& out, const Document& why);
void PrintWhyNot(std::ostream& out, const Document& whyNot);
void PrintWhatBreaks(std::ostream& out, const Document& whatBreaks);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_EXPLAIN_TEXT_H
