#pragma once
// The section both batch side views share: where the item goes on every picture (one of nine places with two
// offsets in picture pixels, each offset enabled only where the place uses it) and whether the pictures are
// written over or saved into a chosen folder. It owns the section's controls; the view keeps the message map and
// hands the section's notifications on. User-interface thread only.

#include "BatchStamp.h"
#include "Button.h"
#include "Dialog.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "HoverButton.h"
#include "SpinButtonCtrl.h"

class CBatchPlacementOutput {
public:
    static constexpr UINT kPositionId = 1777;
    static constexpr UINT kOffsetXId = 1780;
    static constexpr UINT kOffsetXSpinId = 1757;
    static constexpr UINT kOffsetYId = 1789;
    static constexpr UINT kOffsetYSpinId = 1759;
    static constexpr UINT kOverwriteId = 1791;
    static constexpr UINT kSaveAsId = 1781;
    static constexpr UINT kOutputFolderId = 1758;

    // The browse button's id is the one thing the views' templates give the section differently.
    explicit CBatchPlacementOutput(UINT browseId) : m_browseId(browseId) {}

    void Exchange(CDataExchange* dx);
    // The list of places, the browse button's strip and the offsets' ranges.
    void SetUpControls();
    // The centre, no offsets, the pictures written over; the folder stays.
    void Reset();
    BatchPlacement Placement() const;
    BatchOutput Output() const;
    CHoverButton& BrowseButton() { return m_browseButton; }

    // Enables the offsets the chosen place uses; false while no place is chosen.
    bool ShowChosenPosition();
    // Whether the offset now in its box is in range; one beyond is put back to its limit.
    bool ReadOffsetX();
    bool ReadOffsetY();
    // Only while the pictures go into a folder: the chosen folder, with its trailing separator.
    void BrowseOutputFolder(HWND owner);
    void ChooseOverwrite();
    void ChooseSaveAs();

private:
    void EnableOffsets(int position);

    UINT m_browseId;
    CFlatStyleComboBox m_positionCombo;
    CFlatStyleEdit m_offsetXEdit;
    CSpinButtonCtrl m_offsetXSpin;
    CFlatStyleEdit m_offsetYEdit;
    CSpinButtonCtrl m_offsetYSpin;
    CButton m_overwriteRadio;
    CButton m_saveAsRadio;
    CHoverButton m_browseButton;
    CFlatStyleEdit m_outputFolderEdit;
};
