#pragma once
// The program's context menus: light-grey items with a darker column at the left, a blue selection box, a "√"
// for checked items and etched separators. The items of every pop-up are owner-drawn, so they lose the
// system's keyboard mnemonics: the menu collects the ampersand marks of its items, and the window that tracks
// it answers WM_MENUCHAR from that list.

#include "CString.h"
#include "Menu.h"
#include "TestControlItems.h"

#include <list>
#include <memory>
#include <utility>
#include <vector>

class CDC;

class CMenuEx : public CMenu, public ITestControlMenuItems {
    DECLARE_DYNAMIC(CMenuEx)

public:
    // A typed character (the low byte of the one after the first ampersand) and the command it chooses.
    using Mnemonic = std::pair<UINT, UINT>;
    using MnemonicList = std::list<Mnemonic>;

    // The item data of every owner-drawn item.
    struct ItemRecord {
        CString text;
        int commandId; // 0 for a separator, -1 for a pop-up item
    };

    CMenuEx() = default;
    ~CMenuEx() override;

    // Makes this a new menu bar copied from the menu resource, every pop-up's items owner-drawn. TRUE.
    BOOL LoadOwnerDrawMenu(UINT menuResourceId);
    void AppendOwnerDrawItem(UINT flags, UINT id, LPCTSTR text);
    void GetMnemonics(MnemonicList& out) const { out = m_mnemonics; }

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
    CString GetTestControlItemText(std::uintptr_t itemData) const override;

private:
    const ItemRecord* KeepRecord(const CString& text, int commandId);
    // A pop-up inserted at the position and filled with a copy of the source's items, its mnemonics added to
    // the list of the menu being loaded.
    HMENU InsertPopupCopy(UINT position, const CString& text, const CMenu& source, MnemonicList& mnemonics);
    void CopyPopup(const CMenu& source, MnemonicList& mnemonics);
    static void CollectMnemonics(const CMenu& source, MnemonicList& mnemonics);
    void DrawCheckMark(CDC& dc, const CRect& item, bool grayed) const;

    int m_separatorHeight = 4;
    COLORREF m_background = RGB(221, 221, 221);
    COLORREF m_selectedText = RGB(255, 255, 255);
    COLORREF m_text = RGB(0, 0, 0);
    int m_iconWidth = 16;
    int m_iconHeight = 15;
    std::vector<std::unique_ptr<CMenuEx>> m_childMenus;
    std::vector<std::unique_ptr<ItemRecord>> m_itemRecords;
    MnemonicList m_mnemonics;
};
