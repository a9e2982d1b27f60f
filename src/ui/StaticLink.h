#pragma once
// A text static that works as a link: the link colour, a hand cursor, and a click that opens its target with
// the desktop (the target set with SetLink, else the string resource of the control's id, else its text).

#include "Gdi.h"
#include "Static.h"

class CStaticLink : public CStatic {
    DECLARE_DYNAMIC(CStaticLink)

public:
    static constexpr COLORREF kUnvisitedColor = RGB(22, 86, 176);
    static constexpr COLORREF kVisitedColor = RGB(22, 86, 176);

    // A null link leaves the target empty; deleteOnDestroy: the object deletes itself with its window.
    explicit CStaticLink(LPCTSTR link = nullptr, BOOL deleteOnDestroy = FALSE);

    void SetLink(const CString& link) { m_link.m_target = link; }
    COLORREF GetTextColor() const { return m_textColor; }

    // What a click opens.
    class CLinkTarget {
    public:
        virtual ~CLinkTarget() = default;
        // The shell's result: above 32 when the target was opened; 0 for an empty target.
        virtual INT_PTR Navigate();

        CString m_target;
    };

protected:
    void PostNcDestroy() override;
    LRESULT OnNcHitTest(CPoint point);
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

    CLinkTarget m_link;

private:
    COLORREF m_textColor = kUnvisitedColor;
    CFont m_font;
    BOOL m_deleteOnDestroy;
};
