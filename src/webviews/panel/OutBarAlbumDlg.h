#pragma once
// The album page of the left panel's outlook bar: the signed-in user's web albums as a tree, and the pictures of
// an opened album as a paged thumbnail grid.

#include "CString.h"
#include "FormView.h"

class COutBarAlbumDlg : public CFormView {
    DECLARE_DYNCREATE(COutBarAlbumDlg)

public:
    enum { IDD = 401 };

    COutBarAlbumDlg();

    // Empties the page and loads the user's albums from the service (on the caller's thread).
    void LoadAlbums();
    // Loads the albums again, after an upload or a change of an album.
    void RefreshAlbums();
    // Ends the page's workers.
    void StopWorkers();
    // Empties the album tree and list.
    void Clear();
    // 0 signed out: the loading picture and animation; 1 signed in: the albums.
    void SetLoginState(int state);

    // The album pictures dropped on the page go to: the open album in the thumbnail mode, else the album under
    // the cursor in the tree; empty when there is none.
    CString GetHoverAlbumId();
    // Lets the user choose (or create) a web album for an upload; the album's id, or empty when cancelled.
    CString ChooseAlbum(const CString& defaultName);

protected:
    void OnDraw(CDC* dc) override;
};
