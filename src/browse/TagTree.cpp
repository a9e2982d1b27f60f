/*
 * Keeps a tree of one root, index groups and tag words in step with the shared tag caches.
 * FillTagGroups makes the groups alone; a click hands the item to ExpandGroup, which adds the
 * words, while AddTag and RemoveTag change single entries. InsertRoot has to run first, because
 * filling and adding do nothing without a root item. The caches are read under CCacheReadLock into
 * local vectors, and the tree is changed after the lock is released.
 */
#include "TagTree.h"

#include "CatalogCaches.h"
#include "NameIndexLetter.h"
#include "NodeTrees.h"
#include "StringTable.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr UINT kTagRootText = 42329;
constexpr int kTagRootImage = 0;
// Indexed by the group kind, which InsertNewItem checks to be 0 to 2 first.
constexpr int kGroupImages[] = {10, 11, 12}; // letter, digit, other character
constexpr int kTagImage = 13;
constexpr int kTagGroupLevel = 1;
constexpr int kTagItemLevel = 2;

// ExpandGroup takes the first character of this text as its lookup key, so the letter must stay in
// front: "&" is shown as "&&" and read back as "&".
CString GroupText(char16_t letter)
{
    return letter == u'&' ? CString(u"&&") : CString(letter);
}

} // namespace

BEGIN_MESSAGE_MAP(CTagTree, CDateTreeCtrl)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CTagTree::CTagTree() : m_rootText(LoadStringResource(kTagRootText)) {}

void CTagTree::InsertRoot()
{
    InsertItem(m_rootText, kTagRootImage, kTagRootImage);
}

CString CTagTree::DisplayText(const CString& tag)
{
    if (tag.IsEmpty() || tag[0] != u'&')
        return tag;
    // Skips the whole leading run: "&&&x" gives rest 3 and is shown as "&&x", while "C&A" has
    // already been returned unchanged.
    int rest = 0;
    while (rest < tag.GetLength() && tag[rest] == u'&')
        ++rest;
    return u"&&" + tag.Mid(rest);
}

// Compares shown texts, so callers pass the result of GroupText or DisplayText, not the raw letter
// or tag.
HTREEITEM CTagTree::InsertTreeItem(HTREEITEM parent, const CString& text, int kind, int level)
{
    for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
        if (GetItemText(child) == text)
            return child;
    }
    return InsertNewItem(parent, text, kind, level, TVI_SORT);
}

HTREEITEM CTagTree::InsertNewItem(HTREEITEM parent, const CString& text, int kind, int level, HTREEITEM after)
{
    // Kind 1 at group level gives image 11; a kind outside the table gives -1, and the mask then
    // leaves the image fields out.
    const int image = level == kTagItemLevel ? kTagImage : (kind >= 0 && kind <= 2 ? kGroupImages[kind] : -1);
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | (image >= 0 ? TVIF_IMAGE | TVIF_SELECTEDIMAGE : 0);
    insert.item.pszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(text));
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    // A group claims to have children while it is still empty, so that the tree offers to open it
    // before ExpandGroup has filled it.
    insert.item.cChildren = level == kTagGroupLevel ? 1 : 0;
    return InsertItem(&insert);
}

HTREEITEM CTagTree::FillTagGroups()
{
    const HTREEITEM root = GetRootItem();
    if (!root)
        return nullptr;
    std::vector<std::pair<int, char16_t>> groups;
    {
        const CCacheReadLock lock;
        groups.assign(g_tagIndexLetters.begin(), g_tagIndexLetters.end());
    }
    for (const auto& [kind, letter] : groups)
        InsertTreeItem(root, GroupText(letter), kind, kTagGroupLevel);
    Expand(root, TVE_EXPAND);
    return root;
}

// Items other than direct children of the root are ignored, so the click handler can pass on
// whatever was hit.
void CTagTree::ExpandGroup(HTREEITEM group)
{
    if (!group || GetParentItem(group) != GetRootItem())
        return;
    // The group's text is its letter, doubled for "&".
    const CString letter = GetItemText(group).Left(1);
    std::vector<CString> words;
    {
        const CCacheReadLock lock;
        const auto [first, last] = g_tagWordsByLetter.equal_range(letter);
        for (auto word = first; word != last; ++word) {
            // The letter index alone is not enough: a word without an entry in g_tagIdByWord is
            // left out.
            if (g_tagIdByWord.contains(word->second))
                words.push_back(word->second);
        }
    }
    // A group may hold thousands of words: what it shows already is looked up once, not per word.
    std::set<CString> shown;
    for (HTREEITEM child = GetChildItem(group); child; child = GetNextSiblingItem(child))
        shown.insert(GetItemText(child));
    const bool wasEmpty = shown.empty();
    std::vector<CString> added;
    added.reserve(words.size());
    for (const CString& word : words) {
        CString text = DisplayText(word);
        // The insertion fails for a text already in the group and for a second word with the same
        // shown text, so each text is added once.
        if (shown.insert(text).second)
            added.push_back(std::move(text));
    }
    // AddTag may have put words into a group nobody has opened yet; the rest must then be sorted
    // in among them.
    if (!wasEmpty) {
        for (const CString& text : added)
            InsertNewItem(group, text, 0, kTagItemLevel, TVI_SORT);
        return;
    }
    // An unopened group is filled in one pass, in the order a sorted insertion would give, without finding each
    // word's place among the others.
    std::stable_sort(added.begin(), added.end(),
        [](const CString& left, const CString& right) { return left.CompareNoCase(right) < 0; });
    SetRedraw(FALSE);
    for (const CString& text : added)
        InsertNewItem(group, text, 0, kTagItemLevel, TVI_LAST);
    SetRedraw(TRUE);
    Invalidate();
}

void CTagTree::AddTag(const CString& tag)
{
    CString letter;
    const int kind = GetNameIndexLetter(tag, &letter);
    const HTREEITEM root = GetRootItem();
    if (letter.IsEmpty() || !root)
        return;
    const HTREEITEM group = InsertTreeItem(root, GroupText(letter[0]), kind, kTagGroupLevel);
    Expand(root, TVE_EXPAND);
    InsertTreeItem(group, DisplayText(tag), 0, kTagItemLevel);
    Expand(group, TVE_EXPAND);
}

// Looks through the groups for the shown text instead of working out the tag's letter, and returns
// right after the deletion, since the loop's item handle is no longer valid.
int CTagTree::RemoveTag(const CString& tag)
{
    const CString shown = DisplayText(tag);
    const HTREEITEM root = GetRootItem();
    for (HTREEITEM group = root ? GetChildItem(root) : nullptr; group; group = GetNextSiblingItem(group)) {
        for (HTREEITEM item = GetChildItem(group); item; item = GetNextSiblingItem(item)) {
            if (GetItemText(item) != shown)
                continue;
            DeleteItem(item);
            if (!GetChildItem(group))
                DeleteItem(group);
            return 1;
        }
    }
    return 3;
}

// Gives the text as shown, so a tag "&x" comes back as "&&x"; without a selection the result is
// empty.
CString CTagTree::GetSelectedText() const
{
    const HTREEITEM item = GetSelectedItem();
    return item ? GetItemText(item) : CString();
}

void CTagTree::DrawRootItem(CDC* dc, RECT* row)
{
    DrawNodeTreeRoot(*this, dc, *row);
}

void CTagTree::OnLButtonUp(UINT flags, CPoint point)
{
    // A false result ends the click here, without the base class handling or a selection report.
    if (!ClickNodeTreeItem(*this, point, [this](HTREEITEM item) { ExpandGroup(item); }))
        return;
    CDateTreeCtrl::OnLButtonUp(flags, point);
    ReportNodeTreeSelection(*this);
}
