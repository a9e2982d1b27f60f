#pragma once
// The space page of the left panel's outlook bar: every web picture of the signed-in user, one page of
// thumbnails at a time.

#include "CString.h"
#include "FormView.h"
#include "WebAlbumRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

class COutBarSpaceDlg : public CFormView {
    DECLARE_DYNCREATE(COutBarSpaceDlg)

public:
    enum { IDD = 194 };

    COutBarSpaceDlg();

    // Starts loading the user's web pictures from the service.
    void LoadWebPictures();
    // Ends the page's workers.
    void StopWorkers();
    // Empties the picture list.
    void Clear();
    // Pictures the service accepted in an upload join the page.
    void AddDownloadedPictures(const std::vector<WebPictureInfo>& pictures);
    // Lays the page out again and repaints it.
    void Refresh();
    // 0 signed out: the signed-out picture and animation; 1 signed in: the pictures.
    void SetLoginState(int state);
    // The web id of the picture with this id number, when the page lists it.
    std::optional<CString> FindItemById(std::int32_t gid) const;
    // The id number of the picture with this web id, when the page lists it.
    std::optional<std::int32_t> FindItemByName(const CString& webId) const;

protected:
    void OnDraw(CDC* dc) override;
};
