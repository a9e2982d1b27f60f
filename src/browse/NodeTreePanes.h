#pragma once
// The album and person pages of the main window's left tab control: a caption band, a full-width button that
// adds an album (a person), and the tree below it. The main window fills and updates the trees from what the
// catalogue announces; a pane only adds: the catalogue tells the main window of the new album or person once it
// committed it.

#include "Dialog.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "PaneTreeCtrl.h"

#include <optional>

// What sets one pane apart from the other.
struct NodeTreePaneLook {
    UINT templateId;
    int buttonId;
    int treeId;
    UINT buttonBitmap;
    UINT buttonTip;
    UINT captionText;
    // The button's picture sits at its left, the rest stretched to the right.
    BOOL pictureAtLeft;
};

class CNodeTreePane : public CDialog {
public:
    // Set before the dialog is made; null leaves the tree without pictures.
    void SetTreeImageList(CImageList* images) { m_treeImages = images; }
    CPaneTreeCtrl& GetTree() { return m_tree; }
    const CPaneTreeCtrl& GetTree() const { return m_tree; }

protected:
    explicit CNodeTreePane(const NodeTreePaneLook& look);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never close the pane.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    // The button's action.
    virtual void OnNewNode() = 0;

    DECLARE_MESSAGE_MAP()

private:
    const NodeTreePaneLook& m_look;
    CHoverButton m_newButton;
    CPaneTreeCtrl m_tree;
    CImageList* m_treeImages = nullptr;
};

class CAlbumTreePane : public CNodeTreePane {
public:
    static constexpr UINT IDD = 227;
    CAlbumTreePane();

    // The album under the pointer while pictures are dragged over the tree; the main window's drag and drop
    // writes and reads it.
    CString m_dropAlbumKey;

protected:
    void OnNewNode() override;
};

class CPersonTreePane : public CNodeTreePane {
public:
    static constexpr UINT IDD = 1714;
    CPersonTreePane();

protected:
    void OnNewNode() override;
};

// The name of an album, person or favourite item: its text before the last "<" (the count follows it).
CString NodeNameOfItemText(const CString& text);

// The properties dialog for a new album, then the album created in the main catalogue; a taken name and a
// refused write are told. The picture scanner pauses while the dialog is open. The created album's name, none
// when nothing was created.
std::optional<CString> AskAndCreateAlbum();
// The same for a new person; a name a file could not carry is refused.
void AskAndAddPerson();
