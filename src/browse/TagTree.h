#pragma once
// The tag pane's tree: the catalogue's tag words under index groups, one group per index letter (a Latin letter,
// the pinyin initial of a Chinese character, a digit or another character). A group's words are filled only when
// the user opens it. Item texts are the keys; an "&" is shown doubled, as labels would otherwise take it for a
// mnemonic.

#include "DateTreeCtrl.h"

constexpr int kTagTreeId = 102;

class CTagTree : public CDateTreeCtrl {
public:
    CTagTree();

    // Inserts the root item; the pane calls it once its dialog starts.
    void InsertRoot();
    // One group per index letter the catalogue holds, the root expanded; null when there is no root.
    HTREEITEM FillTagGroups();
    // Fills a group with its words from the catalogue (words already shown stay once).
    void ExpandGroup(HTREEITEM group);
    void AddTag(const CString& tag);
    // 1 when the tag's item was deleted (and its group when it became empty), 3 when it is not shown.
    int RemoveTag(const CString& tag);
    CString GetSelectedText() const;

    // How a tag is shown: a leading "&" run becomes "&&" followed by the rest.
    static CString DisplayText(const CString& tag);

protected:
    void DrawRootItem(CDC* dc, RECT* row) override;

    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // The child of that text, or a new one at its sorted place: level 1 a group of the kind, level 2 a tag.
    HTREEITEM InsertTreeItem(HTREEITEM parent, const CString& text, int kind, int level);
    // The same without looking for the text first, after the given item (TVI_SORT: at its sorted place).
    HTREEITEM InsertNewItem(HTREEITEM parent, const CString& text, int kind, int level, HTREEITEM after);

    CString m_rootText;
};
