/*
 * Keeps the placement and output choices in the controls themselves: Placement and Output read
 * them afresh on each call, and no copy is held. Exchange has to bind the controls before
 * SetUpControls fills them, and Reset comes after that, since it selects an entry of the filled
 * list.
 */
#include "BatchPlacementOutput.h"

#include "FileSystem.h"
#include "FolderChoiceDlg.h"
#include "MarkSideView.h"
#include "NumberBoxes.h"

#include <algorithm>

void CBatchPlacementOutput::Exchange(CDataExchange* dx)
{
    DDX_Control(dx, kPositionId, m_positionCombo);
    DDX_Control(dx, kOffsetXId, m_offsetXEdit);
    DDX_Control(dx, kOffsetXSpinId, m_offsetXSpin);
    DDX_Control(dx, kOffsetYId, m_offsetYEdit);
    DDX_Control(dx, kOffsetYSpinId, m_offsetYSpin);
    DDX_Control(dx, kOverwriteId, m_overwriteRadio);
    DDX_Control(dx, kSaveAsId, m_saveAsRadio);
    DDX_Control(dx, m_browseId, m_browseButton);
    DDX_Control(dx, kOutputFolderId, m_outputFolderEdit);
}

void CBatchPlacementOutput::SetUpControls()
{
    // The index in the list is the position number that Reset, Placement and ShowChosenPosition
    // work with, so the names must keep their order; a second call would add them again.
    for (const char16_t* name : kBatchPositionNames)
        m_positionCombo.AddString(name);
    m_browseButton.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_browseButton.LoadStateBitmap(kMarkBrowseBitmap, 3);
    TieSpin(m_offsetXSpin, m_offsetXEdit, 0, kLargestBatchMargin);
    TieSpin(m_offsetYSpin, m_offsetYEdit, 0, kLargestBatchMargin);
}

void CBatchPlacementOutput::Reset()
{
    m_positionCombo.SetCurSel(kBatchCentre);
    WriteNumber(m_offsetXEdit, 0);
    WriteNumber(m_offsetYEdit, 0);
    EnableOffsets(kBatchCentre);
    m_overwriteRadio.SetCheck(BST_CHECKED);
    m_saveAsRadio.SetCheck(BST_UNCHECKED);
    m_browseButton.EnableWindow(FALSE);
}

BatchPlacement CBatchPlacementOutput::Placement() const
{
    // With nothing chosen GetCurSel gives -1, which becomes place 0. The offsets are clamped in
    // the result only; the boxes keep their text.
    return {std::max(0, m_positionCombo.GetCurSel()),
        std::clamp(LeadingNumber(m_offsetXEdit), 0, kLargestBatchMargin),
        std::clamp(LeadingNumber(m_offsetYEdit), 0, kLargestBatchMargin)};
}

BatchOutput CBatchPlacementOutput::Output() const
{
    CString folder;
    m_outputFolderEdit.GetWindowText(folder);
    // The folder is returned even when the pictures are to be overwritten, and it may be empty.
    return {m_overwriteRadio.GetCheck() == BST_CHECKED, folder};
}

bool CBatchPlacementOutput::ShowChosenPosition()
{
    const int position = m_positionCombo.GetCurSel();
    if (position < 0)
        return false;
    EnableOffsets(position);
    return true;
}

void CBatchPlacementOutput::EnableOffsets(int position)
{
    const BatchMarginUse use = MarginsUsedBy(position);
    m_offsetXEdit.EnableWindow(use.horizontal);
    m_offsetXSpin.EnableWindow(use.horizontal);
    m_offsetYEdit.EnableWindow(use.vertical);
    m_offsetYSpin.EnableWindow(use.vertical);
}

bool CBatchPlacementOutput::ReadOffsetX()
{
    return ReadClampedBox(m_offsetXEdit, 0, kLargestBatchMargin).has_value();
}

bool CBatchPlacementOutput::ReadOffsetY()
{
    return ReadClampedBox(m_offsetYEdit, 0, kLargestBatchMargin).has_value();
}

void CBatchPlacementOutput::BrowseOutputFolder(HWND owner)
{
    if (m_saveAsRadio.GetCheck() != BST_CHECKED)
        return;
    CFolderBrowser browser(owner);
    // Cancelling or an empty path keeps the folder chosen before.
    if (!browser.Browse() || browser.GetPath().IsEmpty())
        return;
    m_outputFolderEdit.SetWindowText(PathWithTrailingSeparator(browser.GetPath()));
}

void CBatchPlacementOutput::ChooseOverwrite()
{
    // Only the button changes, so the folder text is still there when saving into a folder is
    // chosen again.
    m_browseButton.EnableWindow(FALSE);
}

void CBatchPlacementOutput::ChooseSaveAs()
{
    m_browseButton.EnableWindow(TRUE);
}
