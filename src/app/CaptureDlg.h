#pragma once
// The webcam dialog: the live picture of a capture device, its format and source dialogs, and a snapshot saved
// as a JPEG or bitmap file wherever the user chooses. The snapshot button freezes the picture on the frame it
// saved; its next press lets the live picture run again. A snapshot that cannot be written is told, and the live
// picture runs on.

#include "CaptionDlg.h"
#include "CaptureWnd.h"
#include "HoverButton.h"
#include "Static.h"

class CCaptureDlg : public CCaptionDlg {
public:
    static constexpr UINT kTemplateId = 1087;
    static constexpr int kCloseButtonId = 1086;
    static constexpr int kVideoFormatButtonId = 1091;
    static constexpr int kVideoSourceButtonId = 1094;
    static constexpr int kSnapshotButtonId = 1095;
    static constexpr int kPreviewFrameId = 1097;
    static constexpr int kCaptureWindowId = 1;

    explicit CCaptureDlg(CWnd* parent = nullptr);

    // Disconnects the driver, then closes as cancelled.
    void OnCaptionClose() override;

    BOOL IsPreviewing() const { return m_previewing; }
    const CString& GetSnapshotPath() const { return m_snapshotPath; }
    const CCaptureWnd& GetCaptureWindow() const { return m_captureWnd; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy);
    // The dialog is dragged by any point outside its controls.
    LRESULT OnNcHitTest(CPoint point);
    void OnVideoFormat();
    void OnVideoSource();
    void OnSnapshot();
    void OnCloseButton();

    DECLARE_MESSAGE_MAP()

private:
    // Creates the capture window and connects the driver the user has (or chooses); false, with the dialog
    // ended and the user told, when there is none or it cannot be opened.
    bool ConnectCapture();
    void DisconnectCapture();
    // Sizes the dialog to the picture and places the buttons and the picture in it.
    void LayoutControls();
    // Writes the frame held for the snapshot under its chosen name in the type; a file the name held goes to the
    // trash. False, with every file as it was, when it cannot be written.
    bool SaveSnapshot(DWORD imageType) const;

    CString m_snapshotPath;
    CStatic m_previewFrame;
    CHoverButton m_closeButton;
    CHoverButton m_videoFormatButton;
    CHoverButton m_videoSourceButton;
    CHoverButton m_snapshotButton;
    BOOL m_previewing = TRUE;
    CCaptureWnd m_captureWnd;
};
