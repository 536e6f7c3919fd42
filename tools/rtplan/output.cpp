// SPDX-License-Identifier: Apache-2.0
// Text tables, JSON forms and problem tables of the tool's output.
#include "output.h"

#include <algorithm>
#include <sstream>

#include "library_calls.h"
#include "name_lookup.h"
#include "terminal.h"

namespace rtplan::tool {

Table::Table(std::vector<std::string> headings) : headings_(std::move(headings)) {}

void Table::Add(std::vector<std::string> cells) {
    cells.resize(headings_.size());
    rows_.push_back(std::move(cells));
}

void Table::Print(std::ostream& out, const std::string& indent,
                  const std::string& emptyText) const {
    if (rows_.empty()) {
        out << indent << emptyText << '\n';
        return;
    }
    std::vector<std::size_t> widths(headings_.size(), 0);
    auto measure = [&widths](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    };
    measure(headings_);
    for (const auto& row : rows_) measure(row);
    auto line = [&](std::ostream& to, const std::vector<std::string>& cells) {
        std::string text = indent;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text += cells[i];
            if (i + 1 < cells.size()) text += std::string(widths[i] - cells[i].size() + 2, ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        to << text << '\n';
    };
    std::ostringstream heading;
    line(heading, headings_);
    std::string headingText = heading.str();
    headingText.pop_back();
    out << Paint(out, Tone::Heading, headingText) << '\n';
    for (const auto& row : rows_) line(out, row);
}

Json IdentityJson(const IdentityText& identity) {
    return Json{{"name", identity.name}, {"version", identity.version}, {"title", identity.title}};
}

Json InfoJson(const ComponentInfo& info) {
    Json os = Json::array();
    for (const OsEntryText& entry : info.osEntries)
        os.push_back(Json{{"name", entry.name}, {"version", entry.version}});
    return Json{{"name", info.identity.name},
                {"version", info.identity.version},
                {"title", info.identity.title},
                {"visibility", info.visibility},
                {"processors", info.processors},
                {"deviceClasses", info.deviceClasses},
                {"os", os},
                {"abstract", info.abstract},
                {"versionHidden", info.versionHidden},
                {"oldestCompatibleVersion", info.oldestCompatibleVersion}};
}

std::string OsEntriesText(const std::vector<OsEntryText>& entries) {
    std::string text;
    for (const OsEntryText& entry : entries) {
        if (!text.empty()) text += ", ";
        text += entry.name;
        if (!entry.version.empty()) text += " " + entry.version;
    }
    return text;
}

namespace {

bool SameIdentity(const IdentityText& a, const IdentityText& b) {
    return EqualNoCase(a.name, b.name) && VersionsEqual(a.version, b.version);
}

bool AnySame(const std::vector<IdentityText>& list, const IdentityText& identity) {
    for (const IdentityText& entry : list) {
        if (SameIdentity(entry, identity)) return true;
    }
    return false;
}

std::string Cell(const IdentityText& identity) {
    if (identity.name.empty() && identity.title.empty()) return "-";
    return DisplayName(identity);
}

}  // namespace

std::vector<ProblemRow> ExplainProblems(const std::vector<PairLine>& pairs,
                                        const ProblemContext& context) {
    std::vector<ProblemRow> rows;
    for (const PairLine& pair : pairs) {
        ProblemRow row{pair.holder, "needs", pair.needed};
        if (pair.holder.name.empty()) {
            // A problem that belongs to no package: a stack item without one, or a Hidden
            // component a stack would leave behind unused.
            row.relation = context.code == RTPLAN_ADDON_NOT_VALID ? "unneeded hidden component"
                                                                  : "no package for";
        } else if (pair.needed.name.empty()) {
            row.relation = "not listed in the stack";
        } else if (!context.targetOs.empty() && pair.needed.title.empty() &&
                   EqualNoCase(pair.needed.name, context.targetOs) &&
                   context.code == RTPLAN_OS_UPDATE_REQUIRED) {
            row.relation = "requires OS";
        } else if (AnySame(context.removals, pair.needed)) {
            row.relation = "blocks removal of";
        } else if (AnySame(context.installed, pair.holder) &&
                   AnySame(context.installed, pair.needed)) {
            row.relation = "depends on (replaced)";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void PrintProblemTable(std::ostream& out, const std::vector<ProblemRow>& rows) {
    Table table({"WHO", "RELATION", "WHAT"});
    for (const ProblemRow& row : rows) table.Add({Cell(row.who), row.relation, Cell(row.what)});
    table.Print(out, "  ", "(no problem lines)");
}

void PrintRefusal(std::ostream& out, int32_t code, const std::vector<ProblemRow>& rows) {
    out << Paint(out, Tone::Bad, "Refused:") << ' ' << ErrorMessage(code) << " (code " << code
        << ", " << CodeName(code) << ")\n";
    if (!rows.empty() && !Quiet()) PrintProblemTable(out, rows);
}

Json ProblemsJson(const std::vector<ProblemRow>& rows) {
    Json problems = Json::array();
    for (const ProblemRow& row : rows) {
        problems.push_back(Json{{"who", IdentityJson(row.who)},
                                {"relation", row.relation},
                                {"what", IdentityJson(row.what)}});
    }
    return problems;
}

Json RefusalJson(int32_t code, const std::vector<ProblemRow>& rows) {
    return Json{{"code", code},
                {"name", CodeName(code)},
                {"message", ErrorMessage(code)},
                {"problems", ProblemsJson(rows)}};
}

}  // namespace rtplan::tool
