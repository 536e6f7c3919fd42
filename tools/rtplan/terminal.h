// SPDX-License-Identifier: Apache-2.0
// How the tool talks to the terminal: colour for tables, verdicts and errors when the
// stream is a terminal (never when it is piped or NO_COLOR is set, unless --color always),
// and the --quiet and --verbose levels.
#ifndef RTPLAN_TOOLS_RTPLAN_TERMINAL_H
#define RTPLAN_TOOLS_RTPLAN_TERMINAL_H

#include <ostream>
#include <string>

namespace rtplan::tool {

// color: "auto", "always" or "never". Called once, before any output.
void ConfigureTerminal(const std::string& color, bool quiet, bool verbose);

bool Quiet();
bool Verbose();

enum class Tone { Heading, Good, Bad, Warning };

// text in the colour of tone when out (std::cout or std::cerr) is coloured; as it is
// otherwise.
std::string Paint(const std::ostream& out, Tone tone, const std::string& text);

// "rtplan: <text>" on standard error, with --verbose only.
void Tell(const std::string& text);

// "rtplan: warning: <text>" on standard error, except with --quiet.
void Warn(const std::string& text);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_TERMINAL_H
