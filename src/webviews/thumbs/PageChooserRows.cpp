/*
 * Renews row 0, adds or removes page rows at the end of the list, and selects row 0 again.
 */
#include "PageChooserRows.h"

#include "ComboBox.h"
#include "StringTable.h"

namespace {

constexpr UINT kPageRow = 41430; // "   第%d页"

CString FormattedRow(UINT stringId, int number)
{
    CString row;
    row.Format(LoadStringResource(stringId), number);
    return row;
}

} // namespace

void RebuildPageChooserRows(CComboBox& chooser, int itemCount, int pageCount, UINT countRowText)
{
    const int pagesBefore = chooser.GetCount() > 0 ? chooser.GetCount() - 1 : 0;
    if (chooser.GetCount() > 0)
        chooser.DeleteString(0);
    chooser.InsertString(0, FormattedRow(countRowText, itemCount));
    for (int page = pagesBefore + 1; page <= pageCount; ++page)
        chooser.InsertString(page, FormattedRow(kPageRow, page));
    // Deleting from the end keeps the numbers of the rows still to go valid: from 5 pages to 3,
    // row 5 goes first, then row 4.
    for (int page = pagesBefore; page > pageCount; --page)
        chooser.DeleteString(static_cast<UINT>(page));
    chooser.SetCurSel(0);
}
