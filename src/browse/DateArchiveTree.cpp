/*
 * Files dates as year, month and day items whose texts are the only keys: the constructor builds
 * the month and weekday names from string resources, and the find, insert and remove steps read
 * item texts back into numbers to compare them. AddDate and RemoveDate both walk down from the
 * root item, so InsertRoot has to run before dates are added. RemoveDate also prunes the parents
 * it empties. A mouse release goes to the shared node tree helpers unless it falls on the root or
 * ends a double click.
 */
#include "DateArchiveTree.h"

#include "NodeTrees.h"
#include "StringTable.h"

#include <chrono>

namespace {

constexpr UINT kMonthLettersText = 42327; // the ten numerals and the month character
constexpr UINT kWeekdayLettersText = 42328; // the week's name and its seven day characters, Sunday first
constexpr UINT kDateRootText = 42353;
constexpr int kDateRootImage = 0;
constexpr int kDateYearImage = 3;
constexpr int kDateMonthImage = 4;
constexpr int kDateDayImage = 5;
constexpr int kShortestDate = 10;

// The number in the characters [first, first + count) of the text; -1 when they are no digits.
int DateNumberAt(const CString& text, int first, int count)
{
    // A range that runs past the end counts as no number, so callers may ask for fixed positions
    // in a short text without checking its length first.
    if (first < 0 || first + count > text.GetLength())
        return -1;
    int number = 0;
    for (int i = first; i < first + count; ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

// The day number of a day item ("MM-DD,weekday"); 0 for another text.
int DayOfItemText(const CString& text)
{
    // In "03-15,..." the digits at positions 3 and 4 give 15. A year such as "2024" is too short
    // for that range and gives 0.
    const int day = DateNumberAt(text, 3, 2);
    return day >= 1 && day <= 31 ? day : 0;
}

// Checks nothing: the caller asks ok() before relying on the date.
std::chrono::year_month_day CalendarDate(int year, int month, int day)
{
    return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
        std::chrono::day{static_cast<unsigned>(day)}};
}

// Inserts under the parent before the first child that `isGreater` names, or last.
template <typename IsGreater>
HTREEITEM InsertInOrder(CTreeCtrl& tree, HTREEITEM parent, const CString& text, int image, IsGreater isGreater)
{
    // Stays TVI_FIRST when there are no children or the first one is already greater, so the new
    // item then goes to the front.
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child)) {
        if (isGreater(tree.GetItemText(child)))
            break;
        after = child;
    }
    return tree.InsertItem(text, image, image, parent, after);
}

} // namespace

BEGIN_MESSAGE_MAP(CDateArchiveTree, CDateTreeCtrl)
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CDateArchiveTree::CDateArchiveTree()
{
    const CString numerals = LoadStringResource(kMonthLettersText);
    const CString weekdays = LoadStringResource(kWeekdayLettersText);
    // Eleven characters are ten numerals and the month character; a shorter text leaves the names
    // empty instead of cutting them from missing positions.
    if (numerals.GetLength() >= 11) {
        const CString monthMark = numerals.Right(1);
        for (int month = 1; month <= 10; ++month)
            m_monthNames[month - 1] = numerals.Mid(month - 1, 1) + monthMark;
        // Eleven and twelve are written as numeral ten (index 9) followed by numeral one (index 0)
        // or two (index 1).
        m_monthNames[10] = numerals.Mid(9, 1) + numerals.Mid(0, 1) + monthMark;
        m_monthNames[11] = numerals.Mid(9, 1) + numerals.Mid(1, 1) + monthMark;
    }
    // Nine characters are a two-character prefix and seven day characters. Index 0 is Sunday,
    // which matches the c_encoding() that DayText uses as index.
    if (weekdays.GetLength() >= 9) {
        for (int day = 0; day < 7; ++day)
            m_weekdayNames[day] = weekdays.Left(2) + weekdays.Mid(2 + day, 1);
    }
}

void CDateArchiveTree::InsertRoot()
{
    InsertItem(LoadStringResource(kDateRootText), kDateRootImage, kDateRootImage);
}

int CDateArchiveTree::MonthOfName(const CString& text) const
{
    for (int month = 1; month <= 12; ++month) {
        if (text == m_monthNames[month - 1])
            return month;
    }
    return 0;
}

CString CDateArchiveTree::DayText(int year, int month, int day) const
{
    // Needs a real calendar date, which InsertDayIfMissing checks first. 2024-03-15 is a Friday,
    // so c_encoding() is 5 and the text is "03-15," followed by the sixth weekday name.
    const std::chrono::weekday weekday{std::chrono::sys_days{CalendarDate(year, month, day)}};
    CString text;
    text.Format(u"%02d-%02d,%s", month, day, static_cast<LPCTSTR>(m_weekdayNames[weekday.c_encoding()]));
    return text;
}

// One pass both searches and finds the place, because the years stand in ascending order. With
// 2019 and 2021 shown, 2020 passes 2019, stops at 2021 and goes in after 2019.
HTREEITEM CDateArchiveTree::FindOrInsertYear(HTREEITEM root, int year, const CString& yearText)
{
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM child = GetChildItem(root); child; child = GetNextSiblingItem(child)) {
        const int shown = DateNumberAt(GetItemText(child), 0, 4);
        if (shown == year)
            return child;
        if (shown > year)
            break;
        after = child;
    }
    return InsertItem(yearText, kDateYearImage, kDateYearImage, root, after);
}

HTREEITEM CDateArchiveTree::FindOrInsertMonth(HTREEITEM year, int month)
{
    // Months are compared by number, since their names do not sort in calendar order as text.
    for (HTREEITEM child = GetChildItem(year); child; child = GetNextSiblingItem(child)) {
        if (MonthOfName(GetItemText(child)) == month)
            return child;
    }
    return InsertInOrder(*this, year, MonthName(month), kDateMonthImage,
        [&](const CString& text) { return MonthOfName(text) > month; });
}

void CDateArchiveTree::InsertDayIfMissing(HTREEITEM month, int year, int monthNumber, int day)
{
    for (HTREEITEM child = GetChildItem(month); child; child = GetNextSiblingItem(child)) {
        if (DayOfItemText(GetItemText(child)) == day)
            return;
    }
    // AddDate lets days up to 31 through for any month; a date such as 2023-02-30 is refused here,
    // before DayText would ask for its weekday.
    if (!CalendarDate(year, monthNumber, day).ok())
        return;
    InsertInOrder(*this, month, DayText(year, monthNumber, day), kDateDayImage,
        [day](const CString& text) { return DayOfItemText(text) > day; });
}

int CDateArchiveTree::AddDate(const CString& date)
{
    const HTREEITEM root = GetRootItem();
    if (date.GetLength() < kShortestDate || !root)
        return 0;
    // "2024-03-15" gives 2024, 3 and 15. Each level is filed only when its own number is in range,
    // so "2024-00-00" adds just the year item.
    const int year = DateNumberAt(date, 0, 4);
    const int month = DateNumberAt(date, 5, 2);
    const int day = DateNumberAt(date, date.GetLength() - 2, 2);
    if (year > 0) {
        const HTREEITEM yearItem = FindOrInsertYear(root, year, date.Left(4));
        if (month >= 1 && month <= 12) {
            const HTREEITEM monthItem = FindOrInsertMonth(yearItem, month);
            if (day >= 1 && day <= 31)
                InsertDayIfMissing(monthItem, year, month, day);
        }
    }
    // The root has no children when InsertRoot makes it, so it is opened here, once there can be
    // something to show.
    Expand(root, TVE_EXPAND);
    return 0;
}

int CDateArchiveTree::RemoveDate(const CString& date)
{
    const int year = DateNumberAt(date, 0, 4);
    const int month = DateNumberAt(date, 5, 2);
    const int day = DateNumberAt(date, 8, 2);
    // Stricter than AddDate: exactly ten characters and a real date, or the result is 2 before the
    // tree is touched.
    if (date.GetLength() != kShortestDate || year < 1 || month < 1 || month > 12 || day < 1
        || !CalendarDate(year, month, day).ok())
        return 2;
    const HTREEITEM root = GetRootItem();
    // A level that is not found leaves the next search with a null start, so the single test of
    // dayItem below covers a missing root, year, month or day.
    HTREEITEM yearItem = root ? GetChildItem(root) : nullptr;
    while (yearItem && GetItemText(yearItem) != date.Left(4))
        yearItem = GetNextSiblingItem(yearItem);
    HTREEITEM monthItem = yearItem ? GetChildItem(yearItem) : nullptr;
    while (monthItem && MonthOfName(GetItemText(monthItem)) != month)
        monthItem = GetNextSiblingItem(monthItem);
    HTREEITEM dayItem = monthItem ? GetChildItem(monthItem) : nullptr;
    while (dayItem && DayOfItemText(GetItemText(dayItem)) != day)
        dayItem = GetNextSiblingItem(dayItem);
    if (!dayItem)
        return 3;
    // Works from the bottom up: the month can only be seen to be empty once its day is gone, and
    // the year once its month is gone. The root stays even without years.
    DeleteItem(dayItem);
    if (!GetChildItem(monthItem))
        DeleteItem(monthItem);
    if (!GetChildItem(yearItem))
        DeleteItem(yearItem);
    return 1;
}

CString CDateArchiveTree::GetSelectedDateKey() const
{
    const HTREEITEM item = GetSelectedItem();
    if (!item)
        return {};
    const CString text = GetItemText(item);
    const HTREEITEM parent = GetParentItem(item);
    CString key;
    // A month item names only the month, so the year comes from the parent's text: the third month
    // under "2024" gives "2024-03".
    if (const int month = MonthOfName(text); month > 0 && parent) {
        key.Format(u"%s-%02d", static_cast<LPCTSTR>(GetItemText(parent)), month);
    } else if (text.GetLength() > 4) {
        // A text longer than four characters that names no month is tried as a day. Its month and
        // year are taken from the two items above it: "03-15,..." under 2024 gives "2024-03-15".
        const int day = DayOfItemText(text);
        if (day > 0 && parent) {
            const HTREEITEM yearItem = GetParentItem(parent);
            const int year = yearItem ? DateNumberAt(GetItemText(yearItem), 0, 4) : -1;
            const int month = MonthOfName(GetItemText(parent));
            key.Format(u"%04d-%02d-%02d", year, month > 0 ? month : -1, day);
        }
    } else {
        // Here the text has at most four characters, as a year item has.
        key = text.Left(4);
    }
    return key;
}

void CDateArchiveTree::DrawRootItem(CDC* dc, RECT* row)
{
    DrawNodeTreeRoot(*this, dc, *row);
}

void CDateArchiveTree::OnLButtonUp(UINT flags, CPoint point)
{
    const HTREEITEM item = HitTest(point);
    // The release that ends a double click must not count as another click. The flag is cleared as
    // it is used up, so the next click works again.
    if (m_doubleClicked || (item && item == GetRootItem())) {
        m_doubleClicked = FALSE;
        return;
    }
    ClickNodeTreeItem(*this, point);
    CDateTreeCtrl::OnLButtonUp(flags, point);
    ReportNodeTreeSelection(*this);
}

void CDateArchiveTree::OnLButtonDblClk(UINT flags, CPoint point)
{
    // A double click on the root ends here and never reaches the base class; one on empty space,
    // where HitTest finds no item, does.
    const HTREEITEM item = HitTest(point);
    if (item && item == GetRootItem())
        return;
    CDateTreeCtrl::OnLButtonDblClk(flags, point);
}
