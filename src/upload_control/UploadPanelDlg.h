#pragma once
// The upload panel that ShowUI runs as a modal dialog. On the left the user browses folders and sees the pictures
// of the chosen one; on the right is the list of pictures chosen for upload. Four move buttons, double clicks and
// the thumbnails' own buttons move pictures between the two lists; the start button asks for the upload settings
// and hands the pictures to the upload queue. A progress bar with the percent done and the speed, the count and
// size of the chosen pictures, the remaining upload capacity and a button that opens the user's album page
// complete it. The queue's worker and the service client show their messages through it (message 1559).

#include "Dialog.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "ThumbListCtrl.h"
#include "UploadFolderTree.h"
#include "UploadProgressBar.h"
#include "UploadQueue.h"

#include <cstdint>
#include <functional>
#include <memory>

// Shows a message box over the page, titled with the product's name; returns the button pressed.
using UploadMessageBoxHandler = std::function<LRESULT(const CString& text, UINT type)>;
// Hears the progress of the visit's uploads: the pictures of the visit so far and those still to go.
using UploadProgressListener = std::function<void(int total, int left)>;

class CUploadPanelDlg : public CDialog {
public:
    enum { IDD = 212 };
    // The controls of its template.
    enum ControlId {
        kGroupBoxId = 1015,
        kFolderTreeId = 202,
        kFolderListId = 204,
        kUploadListId = 206,
        kAddSelectedId = 209,
        kAddAllId = 213,
        kRemoveSelectedId = 216,
        kRemoveAllId = 219,
        kStartId = 259,
        kOpenAlbumId = 1002,
        kProgressBarId = 1010,
        kCountTextId = 1013,
        kCapacityTextId = 1012,
    };

    explicit CUploadPanelDlg(UploadMessageBoxHandler messageBox, CWnd* parent = nullptr);
    ~CUploadPanelDlg() override;

    void SetProgressListener(UploadProgressListener listener) { m_progressListener = std::move(listener); }

    // A message box of the product over the page.
    LRESULT ShowMessage(const CString& text, UINT type = MB_OK) const;
    // The size of the picture file in bytes; 0 for an empty path or a file that cannot be read.
    static std::int64_t GetPictureFileSize(const CString& path);
    // Asks the service for the remaining capacity when asked (keeping the last known one when that fails), and
    // shows it.
    void RefreshCapacity(BOOL ask);

    CThumbListCtrl& FolderList() { return m_folderList; }
    CThumbListCtrl& UploadList() { return m_uploadList; }
    CUploadProgressBar& ProgressBar() { return m_progressBar; }
    CUploadQueue& Queue() { return *m_queue; }
    const CString& AlbumPageAddress() const { return m_albumPageAddress; }
    void SetAlbumPageAddress(const CString& address) { m_albumPageAddress = address; }
    std::int64_t SelectedSize() const { return m_selectedSize; }
    int Capacity() const { return m_capacity; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnTimer(UINT_PTR id);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnAddSelected();
    void OnAddAll();
    void OnRemoveSelected();
    void OnRemoveAll();
    void OnStartUpload();
    void OnOpenAlbum();
    LRESULT OnFolderSelected(WPARAM wParam, LPARAM lParam);
    LRESULT OnUploadJobDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnUploadProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnUploadStateChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMoveItemMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void AddItemsToUploadList();
    void RemoveSelectedItems(BOOL clearMarks);
    void SetCountText(int pictures, std::int64_t bytes);
    void ShowStringMessage(UINT stringId) const;
    // Waits for the folder list's loader and ends the visit, once.
    void CloseVisit();

    UploadMessageBoxHandler m_messageBox;
    UploadProgressListener m_progressListener;
    CUploadFolderTree m_folderTree;
    CThumbListCtrl m_folderList;
    CThumbListCtrl m_uploadList;
    CImageList m_folderImages;
    CImageList m_uploadImages;
    CHoverButton m_addSelectedButton;
    CHoverButton m_addAllButton;
    CHoverButton m_removeSelectedButton;
    CHoverButton m_removeAllButton;
    CHoverButton m_startButton;
    CHoverButton m_openAlbumButton;
    CUploadProgressBar m_progressBar;
    CString m_countText;
    // Made with the panel's window, which receives its messages.
    std::unique_ptr<CUploadQueue> m_queue;
    bool m_visitOpen = false;
    CString m_albumPageAddress;
    float m_speed = 0;
    CBrush m_backgroundBrush;
    std::int64_t m_selectedSize = 0;
    int m_capacity = 0;
    HICON m_icon = nullptr;
};
