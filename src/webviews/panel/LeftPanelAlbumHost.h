#pragma once
// The album page's host in the program: the one left panel (g_leftPanel).

#include "WebAlbumPageLinks.h"

class CLeftPanelAlbumHost final : public IWebAlbumPageHost {
public:
    int QueueDownloads(std::vector<DownloadJob> jobs) override;
    void ConnectionLost() override;
    void ReloadAlbums() override;
    std::map<CString, WebPictureInfo> PictureRecords(const std::vector<CString>& webIds) const override;
    void DownloadPictures(const std::vector<CString>& webIds) override;
    void DeletePictures(const std::vector<CString>& webIds) override;
    void AddPicturesToAlbum(const CString& albumId, const std::vector<CString>& webIds) override;
};
