#pragma once
// The date pane's tree: the catalogue's shooting dates filed as years, months and days in calendar order under
// one root. Item texts are the keys (the tree keeps no item data); the main window adds and removes single dates
// as the catalogue reports them and reads the key of the clicked item to show that year, month or day.

#include "DateTreeCtrl.h"

#include <array>

constexpr int kDateTreeId = 134;

class CDateArchiveTree : public CDateTreeCtrl {
public:
    CDateArchiveTree();

    // Inserts the root item; the pane calls it once its dialog starts.
    void InsertRoot();
    // "YYYY-MM-DD": adds the year, month and day items that are missing, in calendar order. Always 0.
    int AddDate(const CString& date);
    // Deletes the day and the month and year it leaves empty: 1 done, 2 no date, 3 not shown.
    int RemoveDate(const CString& date);
    // "YYYY", "YYYY-MM" or "YYYY-MM-DD" of the selected item; the root's own text; empty with no selection.
    CString GetSelectedDateKey() const;

    const CString& MonthName(int month) const { return m_monthNames[month - 1]; }

protected:
    void DrawRootItem(CDC* dc, RECT* row) override;

    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // The month (1-12) an item text names, 0 for none.
    int MonthOfName(const CString& text) const;
    HTREEITEM FindOrInsertYear(HTREEITEM root, int year, const CString& yearText);
    HTREEITEM FindOrInsertMonth(HTREEITEM year, int month);
    void InsertDayIfMissing(HTREEITEM month, int year, int monthNumber, int day);
    CString DayText(int year, int month, int day) const;

    std::array<CString, 12> m_monthNames;
    std::array<CString, 7> m_weekdayNames;
};
