#pragma once
// CSlideShowWnd: the full-screen viewer. It shows the pictures of the thumbnail panel's list one at a time on the
// whole primary screen, on black, and plays them as a slideshow; the slideshow bar floats near the bottom while
// the show is paused. The object lives as long as the main window; its window exists only while the show runs.
//
// Pictures are read at the screen's size: the one shown, and its neighbours ahead of time on a worker, so that a
// step shows the next picture at once. A picture that cannot be read shows as a black screen for its step.

#include "MltImageEntity.h"
#include "SlideShowBarDlg.h"
#include "TestControlItems.h"
#include "ViewerPrefetch.h"
#include "Wnd.h"

#include <memory>
#include <vector>

// A picture of the show: its id and its file.
struct SlideShowPicture {
    int pictureId = 0;
    CString path;
};

// The play timer. The viewer's own runs on the window's timer 0; tests stand in a clock of their own.
class ISlideShowTimer {
public:
    virtual ~ISlideShowTimer() = default;
    virtual void Start(CWnd& viewer, UINT milliseconds) = 0;
    virtual void Stop(CWnd& viewer) = 0;
};

class CSlideShowWnd : public CWnd, public ITestControlItems {
public:
    static constexpr int kOpeningInterval = 2;

    CSlideShowWnd();
    ~CSlideShowWnd() override;

    // Creates the window over the primary screen and starts the show at the picture at start (clamped to the
    // list), playing every kOpeningInterval seconds. FALSE (and no window) when the list is empty, the start
    // picture has no file or the window cannot be made. The caller shows the window.
    BOOL Open(std::vector<SlideShowPicture> pictures, int start);
    // One step back (none before the first picture) or forward; TRUE when a picture was shown.
    BOOL ShowPrevious();
    BOOL ShowNext();
    // Turns the shown picture by -90, 90 or 180 degrees on the screen only; the file stays as it is.
    BOOL RotateView(int degrees);
    // Playing: the timer steps forward every interval; the bar and the pointer hide. TRUE.
    BOOL StartPlay(int seconds);
    // Paused: the bar and the pointer show again. TRUE.
    BOOL StopPlay();

    void SetPlayTimer(std::unique_ptr<ISlideShowTimer> timer);
    int GetPosition() const { return m_position; }
    BOOL IsPlaying() const { return m_playing; }
    const CMltImageEntity& GetEntity() const { return m_entity; }
    CSlideShowBarDlg& GetBar() { return m_bar; }
    // The prefetch of the neighbouring pictures, for the benchmark that waits for it.
    const CViewerPrefetch& GetPrefetch() const { return m_prefetch; }

    // ITestControlItems: the show's pictures by file name; the one the viewer shows is selected, with the place
    // it is drawn at. A test knows from it which picture the screen is to show once the show has stopped.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT character, UINT repeat, UINT flags);
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // The forward step of ShowNext and of the play timer: FALSE once the show has made its pass.
    BOOL StepForward();
    // Shows the picture at the position; FALSE when it has no file.
    BOOL ShowAt(int position);
    // The neighbours the next steps will want, read ahead.
    void PrefetchAround(int position);
    BOOL IsBarShown();
    void PaintPlayingMark(CDC& dc, const CRect& client);

    CMltImageEntity m_entity{FALSE};
    std::vector<SlideShowPicture> m_pictures;
    int m_position = 0;
    int m_startPosition = 0;
    BOOL m_wrapped = FALSE;
    CPoint m_playCursor;
    CSlideShowBarDlg m_bar{*this};
    BOOL m_playing = FALSE;
    // Whether this show hid the pointer, so that it shows it again exactly once.
    BOOL m_cursorHidden = FALSE;
    std::unique_ptr<ISlideShowTimer> m_playTimer;
    CMenuEx m_contextMenu;
    // Last, so that its worker ends before the rest goes.
    CViewerPrefetch m_prefetch;
};
