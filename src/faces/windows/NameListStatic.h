#pragma once
// The list of person names beside the face naming dialog: a person picture and the name on each row, a
// highlight band with a delete button on the row under the mouse, scrolling by whole rows through the
// dialog's two buttons. A click on a name hands it to the dialog (message 1630); the dialog asks which name
// lies under a dropped face. Adding and deleting names keeps the catalogue's persons in step.

#include "CatalogRecords.h"
#include "Gdi.h"
#include "Static.h"
#include "TestControlItems.h"

#include <vector>

// Message 1630 (WM_USER + 606), sent to the parent when a name is clicked: wParam the address of a CString
// holding the name, lParam the address of the click's POINT in the list's client coordinates; both valid only
// during the call.
constexpr UINT WM_NAME_CLICKED = WM_USER + 606;

class CNameListStatic : public CStatic, public ITestControlItems {
public:
    // What else shows a person that goes: the thumbnail panel's trees and the naming view's name field.
    class IRemovalListener {
    public:
        virtual ~IRemovalListener() = default;
        // Before the catalogue deletes the person.
        virtual void NotifyPersonRemoved(const PersonRecord& person) = 0;
        // After the name left the list.
        virtual void ClearNameEdit(const CString& name) = 0;
    };

    static constexpr int kRowHeight = 25;
    static constexpr int kVisibleRows = 17;
    // The list's top edge below the owner dialog's top, for the owner's coordinates.
    static constexpr int kOwnerTop = 159;

    // The names of the catalogue's persons, sorted by code unit.
    CNameListStatic();

    void SetRemovalListener(IRemovalListener* listener) { m_removalListener = listener; }
    // Creates the person; the names follow when the catalogue made it, a taken name is told with 41304.
    void AddName(const CString& name);
    void SetHotItem(int row) { m_hotRow = row; }
    // (x, y) in the owner's client coordinates: the row there becomes the hot row and shows at once.
    void HighlightAt(int x, int y);
    // The name of the row at (x, y) in the owner's coordinates; empty when there is none.
    CString& GetNameAt(int x, int y);
    void ScrollDown();
    void ScrollUp();

    const std::vector<CString>& GetNames() const { return m_names; }
    int GetFirstVisibleRow() const { return m_firstVisibleRow; }
    // Each name with the part of its row that hands it over (empty while scrolled out), the hot row selected.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // The row at a point of the client area, or -1; sets the hot row to the computed row on the way.
    int RowAt(CPoint point);
    bool IsOverName(CPoint point);
    bool IsOverDeleteButton(CPoint point) const;
    CString& NameOfRow(int row);
    void RemoveName(const CString& name);
    void SortNames();
    void RedrawNow();
    void DrawRows(CDC& dc);

    int m_nameAreaWidth = 175;
    int m_hotRow = -1;
    int m_firstVisibleRow = 0;
    BOOL m_hotTracking = TRUE;
    BOOL m_overDelete = FALSE;
    CBitmap m_personPicture;
    CString m_currentName;
    std::vector<CString> m_names;
    IRemovalListener* m_removalListener = nullptr;
};
