#pragma once
// The face search's progress window: a small borderless window at the bottom-right corner of the main window
// while the face search runs, with the number of pictures handed to the search, the number of faces stored so
// far, the last face crop found, and buttons to stop the search, name the faces found so far, and leave.
//
// The face-search thread reports through ICatalogFaceSearchProgress from its own thread. Those calls only store
// the numbers and the crop and ask for a repaint, which is posted: the search never waits for the window.

#include "CatalogWindows.h"
#include "CornerProgressDlg.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "Static.h"
#include "ThumbnailImage.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// The last face crop, written by the face-search thread and read by the window's paints.
class CKeptFaceCrop {
public:
    // Copies the bytes; a crop of no bytes is ignored.
    void Keep(const BYTE* data, int length);
    void Discard();
    int GetLength() const;
    // Copies the crop into `bytes` when it changed since `version`, and moves `version` on; false otherwise.
    bool CopyIfChanged(unsigned& version, std::vector<BYTE>& bytes) const;

private:
    mutable std::mutex m_lock;
    std::vector<BYTE> m_bytes;
    unsigned m_version = 0;
};

// The 56 x 56 area that shows the kept crop on a slate ground, or a placeholder before the first face.
class CFaceCropArea : public CStatic {
public:
    explicit CFaceCropArea(const CKeptFaceCrop& crop) : m_crop(crop) {}

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);

    DECLARE_MESSAGE_MAP()

private:
    const CKeptFaceCrop& m_crop;
    // The crop decoded at the last paint, decoded again only when the kept one changed.
    CThumbnailImage m_picture;
    unsigned m_pictureVersion = 0;
};

class CFaceSearchProgressDlg : public CCornerProgressDlg, public ICatalogFaceSearchProgress {
public:
    static constexpr UINT kTemplateId = 409;
    static constexpr int kStopButtonId = 1382;
    static constexpr int kNameFacesButtonId = 1335;
    static constexpr int kExitButtonId = 1171;
    static constexpr int kFaceAreaId = 1114;

    CFaceSearchProgressDlg();

    // The window, hidden, with the main window as its parent; placed once, at the main window's bottom-right
    // corner as it is now.
    BOOL Create(CWnd* mainFrame) { return CDialog::Create(kTemplateId, mainFrame); }

    // From the face-search thread.
    void SetPictureCount(int count) override;
    void SetFaceCount(int count) override;
    void ShowFaceImage(const BYTE* data, int length) override;

    // The face search has started: shown without being activated. TRUE.
    BOOL ShowSearching();
    // The face search has ended or was stopped: hidden, the crop discarded. TRUE.
    BOOL HideAndReset();

    bool IsSearching() const { return m_searching; }
    int GetPictureCount() const { return m_pictureCount; }
    int GetFaceCount() const { return m_faceCount; }
    int GetKeptCropLength() const { return m_crop.GetLength(); }

    // The face naming dialog's run; a test stands in for it. Its result.
    std::function<INT_PTR()> m_runNamingDialog;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDblClk(UINT flags, CPoint point);
    LRESULT OnShowWindowMessage(WPARAM shown, LPARAM status);
    void OnDestroy();
    void OnStop();
    void OnNameFaces();
    void OnExit();

    DECLARE_MESSAGE_MAP()

private:
    void LayoutControls();
    // One line of the window: label, number in red, trailing text, each over the window's ground.
    void DrawCountLine(CDC& dc, CPoint at, UINT label, int count, UINT trailing);
    // Asks for a repaint of the counts from any thread; posted from a worker.
    void RepaintCounts();

    CKeptFaceCrop m_crop;
    CFaceCropArea m_faceArea{m_crop};
    CHoverButton m_stopButton;
    CHoverButton m_nameFacesButton;
    CHoverButton m_exitButton;
    CFont m_regularFont;
    CFont m_boldFont;
    // User-interface thread only.
    bool m_searching = false;
    // Written by the face-search thread, read by the paints.
    std::atomic<int> m_pictureCount{0};
    std::atomic<int> m_faceCount{0};
    // Set while the window exists; the thread's repaints go nowhere before and after.
    std::atomic<bool> m_windowUp{false};
};

// The one progress window of the face search, created hidden with the main window.
extern CFaceSearchProgressDlg g_faceSearchProgressDlg;
