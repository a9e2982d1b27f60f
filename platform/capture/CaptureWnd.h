#pragma once
// The capture window: a child window connected to one capture driver, showing its live picture while the
// preview is on and the last frame while it is off. Frames come on the driver's thread and are handed over
// without waiting: the newest one is kept and a single repaint is posted, so a fast or stalled stream never
// holds up the window. The window is the driver's face for its owner as well: it reports the driver's
// capabilities and picture size, runs the driver's format and source dialogs, grabs a still and saves it.

#include "CaptureSource.h"
#include "Wnd.h"

#include <atomic>
#include <memory>
#include <mutex>

// What the connected driver offers.
struct CaptureDriverCaps {
    bool hasDlgVideoFormat = false;
    bool hasDlgVideoSource = false;
};

class CCaptureWnd : public CWnd {
public:
    CCaptureWnd();
    ~CCaptureWnd() override;

    BOOL Create(LPCTSTR title, DWORD style, const CRect& rect, CWnd* parent, UINT id);

    // Connects the driver of that index (see GetCaptureDriverDescriptions) and starts its stream; FALSE when
    // there is no such driver or it cannot be opened.
    BOOL DriverConnect(int index);
    // Ends the stream; the window keeps showing the last frame.
    void DriverDisconnect();
    BOOL IsConnected() const { return m_source != nullptr; }

    // On: every new frame is shown. Off: the frame shown stays.
    void SetPreview(BOOL preview);
    BOOL IsPreviewing() const { return m_preview; }
    CaptureDriverCaps DriverGetCaps() const;
    // The size of the frames of the format in use; empty while no driver is connected.
    CSize GetImageSize() const;

    // The driver's dialogs, modal over the window's parent; TRUE when a choice was made.
    BOOL DlgVideoFormat();
    BOOL DlgVideoSource();

    // Shows the newest frame and keeps it as the still; FALSE when no frame has come yet.
    BOOL GrabFrameNoStop();
    // Writes the still as a picture of the image type (kImageTypeBmp, kImageTypeJpg …) through a temporary file
    // renamed over the path; FALSE when there is no still or it cannot be written.
    BOOL SaveFrame(const CString& path, DWORD imageType) const;

    // The frame shown now, or null.
    CaptureFrame GetShownFrame() const { return m_shown; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnDestroy();
    LRESULT OnFrameArrived(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    class CFrameMailbox;

    // Takes the newest frame into the picture shown and repaints.
    void ShowNewestFrame();

    std::unique_ptr<CFrameMailbox> m_mailbox;
    std::unique_ptr<ICaptureSource> m_source;
    CaptureFrame m_shown;
    CaptureFrame m_still;
    BOOL m_preview = FALSE;
};
