#pragma once
// What the login panel needs of the window that holds it: the transfers the sign-in starts and the sign-out
// stops, and the switch between the panel and what a signed-in user sees. The main window holds the panel for
// now; the left navigation panel takes it over.

class ILoginPanelHost {
public:
    virtual ~ILoginPanelHost() = default;
    // After a successful login, on the sign-in worker: the face data jobs start.
    virtual void StartFaceSync() = 0;
    // At sign-out, on the sign-out worker: every transfer stops.
    virtual void StopTransfers() = 0;
    // On the user-interface thread: true once the user is signed in (the host shows its signed-in view and
    // offers the sign-out command), false when a sign-out begins.
    virtual void SetSignedIn(bool signedIn) = 0;
};
