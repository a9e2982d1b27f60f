#pragma once
// What the sign-in does after the user asked for it, on the sign-in worker: the login with name and password,
// the picture id range and training state the service assigns (kept in "config.ini"), and the upload server.
// The login panel shows the outcome; nothing here touches a window.

#include "CString.h"

#include <atomic>

// The path of "config.ini", set at each sign-in (the catalogue numbers pictures through it).
extern CString g_configIniPath;
// The upper end of the picture id range the service assigned.
extern std::atomic<int> g_gidScopeTo;

// The service scope step: 0, 1000 when the service did not answer, 1001 when it refused.
int LoadServiceScope(const CString& configPath);

enum class SignInOutcome {
    SignedIn,
    NoAnswer, // the login got no answer: the service or the proxy is unreachable, or the proxy refused
    Refused, // the service answered with a fault (a wrong password, say), which the client has shown
    ScopeFailed, // signed in, but the picture id range or the training state could not be had
};

// Logs in, runs the service scope step and then, whatever the outcome, asks for the upload servers.
SignInOutcome RunSignIn(const CString& userName, const CString& password, const CString& configPath);
