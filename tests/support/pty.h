// Runs the built calculator on a pseudo-terminal of its own, to see the exact
// bytes a terminal receives: the master side reads them unchanged, since the
// terminal neither echoes nor translates newlines.
#pragma once

#include <string>
#include <vector>

struct TerminalRun {
    std::string output;     // every byte the program wrote to the terminal
    int status;             // exit status, or 128 plus a signal, or -1 on time-out
    bool settingsRestored;  // the terminal's settings at the end are those at the start
};

// `environment` holds NAME=value pairs given to the program on top of PATH.
// `input` is typed after the prompt has appeared.
TerminalRun runOnTerminal(const std::string& input, const std::vector<std::string>& environment);

// A directory holding the zh_CN.GBK locale, made once with localedef; empty
// when this machine cannot make it. Point LOCPATH at it.
std::string gbkLocaleDirectory();
