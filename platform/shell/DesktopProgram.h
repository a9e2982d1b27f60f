#pragma once
// Running one of the desktop's own programs (the mail composer's launcher, the settings tools) with an argument
// vector, never through a shell, for at most a short time: the user-interface thread keeps delivering what
// workers wait for meanwhile, and a program that takes longer is left to finish on its own.

#include "WinTypes.h"

#include <string>
#include <vector>

struct DesktopProgramRun {
    enum class Outcome {
        // No such program on PATH, or it could not be started.
        NotStarted,
        Finished,
        // Still running when the time was up; it is reaped when it ends.
        StillRunning,
    };
    Outcome outcome = Outcome::NotStarted;
    // The program's exit status when it finished (-1 when a signal ended it).
    int exitCode = -1;

    bool Succeeded() const { return outcome == Outcome::Finished && exitCode == 0; }
};

// Runs argv[0] (looked up on PATH) with argv as its arguments and its standard input on /dev/null, and waits for
// it at most timeLimit milliseconds. Its standard output goes to output when one is given (what it wrote before
// the time was up), else to /dev/null.
DesktopProgramRun RunDesktopProgram(
    const std::vector<std::string>& argv, DWORD timeLimit, std::string* output = nullptr);

// Whether a program of that name is on PATH.
bool IsProgramOnPath(const std::string& name);
