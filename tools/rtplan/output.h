// SPDX-License-Identifier: Apache-2.0
// Output of the tool: aligned text tables, the JSON forms of the library's descriptions,
// and the readable problem table of a refused request.
#ifndef RTPLAN_TOOLS_RTPLAN_OUTPUT_H
#define RTPLAN_TOOLS_RTPLAN_OUTPUT_H

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "info_text.h"

namespace rtplan::tool {

using Json = nlohmann::ordered_json;

// A text table whose columns are as wide as their widest cell.
class Table {
public:
    explicit Table(std::vector<std::string> headings);
    void Add(std::vector<std::string> cells);
    bool Empty() const { return rows_.empty(); }
    // Prints the headings and rows, each line starting with indent; an empty table
    // prints emptyText instead.
    void Print(std::ostream& out, const std::string& indent = "  ",
               const std::string& emptyText = "(none)") const;

private:
    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;
};

Json IdentityJson(const IdentityText& identity);
Json InfoJson(const ComponentInfo& info);

// The OS entries of a description as text ("Nimbus 11.0, OtherOS").
std::string OsEntriesText(const std::vector<OsEntryText>& entries);

// What the tool knows when it explains a problem line.
struct ProblemContext {
    int32_t code = 0;
    std::string targetOs;
    // Components the request removes and components installed on the target.
    std::vector<IdentityText> removals;
    std::vector<IdentityText> installed;
};

// One problem line explained: who, how ("needs", "requires OS", "blocks removal of",
// "depends on (replaced)", "not listed in the stack", "no package for",
// "unneeded hidden component"), and what.
struct ProblemRow {
    IdentityText who;
    std::string relation;
    IdentityText what;
};

std::vector<ProblemRow> ExplainProblems(const std::vector<PairLine>& pairs,
                                        const ProblemContext& context);

// "Refused: <message> (code -4, MissingRequired)" followed by the problem table.
void PrintRefusal(std::ostream& out, int32_t code, const std::vector<ProblemRow>& rows);
void PrintProblemTable(std::ostream& out, const std::vector<ProblemRow>& rows);

// {"code", "name", "message", "problems": [{"who", "relation", "what"}]}.
Json RefusalJson(int32_t code, const std::vector<ProblemRow>& rows);
Json ProblemsJson(const std::vector<ProblemRow>& rows);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_OUTPUT_H
