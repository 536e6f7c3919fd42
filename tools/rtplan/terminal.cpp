// SPDX-License-Identifier: Apache-2.0
// Colour decisions per stream, the verbosity level, and the notes on standard error.
#include "terminal.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace rtplan::tool {

namespace {

// These defaults apply until ConfigureTerminal runs: no colour, warnings shown, Tell silent.
struct TerminalState {
    bool colourOut = false;
    bool colourErr = false;
    bool quiet = false;
    bool verbose = false;
};

TerminalState& State() {
    static TerminalState state;
    return state;
}

// Colour on a stream in auto mode: a terminal, NO_COLOR unset or empty, TERM not "dumb".
bool AutoColour(int fd) {
    const char* noColor = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as unset.
    if (noColor != nullptr && noColor[0] != '\0') return false;
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
    return ::isatty(fd) == 1;
}

const char* Code(Tone tone) {
    switch (tone) {
        case Tone::Heading:
            return "\033[1m";
        case Tone::Good:
            return "\033[32m";
        case Tone::Bad:
            return "\033[31m";
        default:
            return "\033[33m";
    }
}

}  // namespace

void ConfigureTerminal(const std::string& color, bool quiet, bool verbose) {
    TerminalState& state = State();
    // Each stream is decided separately, so with "auto" a piped standard output stays plain while
    // errors on a terminal keep their colour. "always" skips the environment and terminal checks;
    // a value other than these two turns colour off.
    state.colourOut = color == "always" || (color == "auto" && AutoColour(STDOUT_FILENO));
    state.colourErr = color == "always" || (color == "auto" && AutoColour(STDERR_FILENO));
    state.quiet = quiet;
    state.verbose = verbose;
}

bool Quiet() { return State().quiet; }
bool Verbose() { return State().verbose; }

std::string Paint(const std::ostream& out, Tone tone, const std::string& text) {
    // Compares stream addresses, so text meant for another stream, such as a string stream, stays
    // plain even with "always".
    bool coloured =
        (&out == &std::cout && State().colourOut) || (&out == &std::cerr && State().colourErr);
    // Empty text is returned bare, so no escape codes are printed around nothing.
    if (!coloured || text.empty()) return text;
    return Code(tone) + text + "\033[0m";
}

// Does not look at quiet: with both flags set, these notes still appear while Warn is silent.
void Tell(const std::string& text) {
    if (State().verbose) std::cerr << "rtplan: " << text << '\n';
}

void Warn(const std::string& text) {
    if (!State().quiet)
        std::cerr << Paint(std::cerr, Tone::Warning, "rtplan: warning: ") << text << '\n';
}

}  // namespace rtplan::tool
