#pragma once
// A named mutex across the processes of one user, the way a program finds out that a copy of it runs already:
// a lock file that the first copy holds for its whole run, and a local socket beside it on which that copy,
// once it has a window to show, listens for later copies. A later copy finds the lock taken and hands its
// command line over the socket. Both live in the user's runtime folder ($XDG_RUNTIME_DIR), or, without one, in
// a folder of the user's own under the system's temporary folder.

#include "LocalSocket.h"

#include <functional>
#include <string>
#include <vector>

class CInstanceMutex {
public:
    // What the first copy does with a later copy's arguments; called on the listening thread.
    using HandOverHandler = std::function<void(const std::vector<std::string>& arguments)>;

    // Creates (or opens) the mutex of the name. A folder that cannot be used safely leaves this copy alone: it
    // then counts as the first.
    explicit CInstanceMutex(const std::string& name);
    CInstanceMutex(const CInstanceMutex&) = delete;
    CInstanceMutex& operator=(const CInstanceMutex&) = delete;
    // Stops listening and releases the lock.
    ~CInstanceMutex();

    // True when another copy held the mutex when this one was created.
    bool AlreadyExisted() const { return m_alreadyExisted; }

    // The first copy: answers later copies on a thread of its own from now on. False when the socket cannot be
    // made (later copies then end without handing over).
    bool Listen(HandOverHandler handler);
    // A later copy: gives the arguments to the first and waits (at most the time) for it to take them. False
    // when the first copy does not listen (it has no window yet, or is ending) or did not answer.
    bool HandOver(const std::vector<std::string>& arguments, int timeoutMilliseconds) const;

    // Stops listening, removes the socket and releases the lock; later copies count as first from then on.
    void Release();

private:
    void Answer(int connection) const;

    std::string m_lockPath;
    std::string m_socketPath;
    CFileDescriptor m_lockFile;
    bool m_alreadyExisted = false;
    HandOverHandler m_handler;
    CLocalSocketListener m_listener;
};
