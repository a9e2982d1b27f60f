#pragma once
// A friend's space: the friend's web pictures, one service page of at most 50 at a time, below the links "好友"
// (back to the friend list, at the press) and the friend's name with "的空间". The friend list creates it hidden
// and shows it for a friend's space icon.

#include "FriendPictureView.h"

class CFrdSpaceView : public CFriendPictureView {
    DECLARE_DYNCREATE(CFrdSpaceView)

public:
    enum { IDD = 62 };
    static constexpr UINT kPageComboId = 1611;
    static constexpr UINT kFocusButtonId = 1430;

    CFrdSpaceView();
    void OnInitialUpdate() override;

    void SetFriend(const FriendInfo& friendInfo) { m_friend = friendInfo; }
    // Page 1 of the friend's pictures, loaded on the view's worker.
    void LoadFirstPage();

protected:
    void DrawHeader(CDC& dc) override;
    PageFetch MakePageFetch() const override;
    bool OnHeaderPress(CPoint point) override;
    void OnHeaderRelease(CPoint) override {}

    DECLARE_MESSAGE_MAP()
};
