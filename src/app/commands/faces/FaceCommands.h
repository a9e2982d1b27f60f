#pragma once
// The face commands of the main window: the face search of a chosen folder or of the selection, with its
// progress window, the naming of the faces found, the web service's recognition results, whether the face boxes
// show, and the face folder settings.

#include "CmdTarget.h"
#include "RecognitionRequestPacing.h"

class CCmdUI;
class CWnd;

// What the face commands ask of the window that holds them.
class IFaceCommandsHost {
public:
    // The grid's rectangle, client coordinates; repainted when the face boxes are turned on.
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    // Recognition results come from the service only for a signed-in user.
    virtual bool IsSignedInToWebSpace() const = 0;

protected:
    ~IFaceCommandsHost() = default;
};

class CFaceCommands : public CCmdTarget {
public:
    // window: the main window, parent of the dialogs and progress windows; leftPanel: the web panel that asks the
    // service for recognition results and sends it the faces found.
    CFaceCommands(IFaceCommandsHost& host, CWnd& window, CWnd& leftPanel)
        : m_host(host),
          m_window(window),
          m_leftPanel(leftPanel)
    {}

    // The face search's progress window and the recognition popup, made hidden with the main window.
    void CreateProgressWindows();

protected:
    void OnFindFacesInFolder();
    void OnFindFacesInSelection();
    void OnNameFacesCommand();
    void OnUpdateNameFaces(CCmdUI* ui);
    LRESULT OnNameFaces(WPARAM, LPARAM);
    void OnGetRecognitionResultsCommand();
    void OnUpdateGetRecognitionResults(CCmdUI* ui);
    LRESULT OnGetRecognitionResults(WPARAM, LPARAM);
    void OnToggleHandDrawnFaces();
    void OnUpdateHandDrawnFaces(CCmdUI* ui);
    void OnFaceFolderSettings();
    LRESULT OnFaceSearchStarted(WPARAM, LPARAM);
    LRESULT OnFaceSearchEnded(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // Starts the face search of what the commands queued, or tells the user that nothing was.
    void StartQueuedFaceSearch();
    void RepaintThumbnails();

    IFaceCommandsHost& m_host;
    CWnd& m_window;
    CWnd& m_leftPanel;
    // Requests to the web service for recognition results, at most one in five seconds.
    CRecognitionRequestPacing m_recognitionRequests;
};
