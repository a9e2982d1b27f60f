#pragma once
// The album page's host in the program: the one left panel (g_leftPanel).

#include "WebAlbumPageLinks.h"

class CLeftPanelAlbumHost final : public IWebAlbumPageHost {
public:
    int QueueDownloads(std::vector<DownloadJob> jobs) override;
    void ConnectionLost() override;
    void ReloadAlbums() override;
    const std::map<CString, WebPictureInfo>& PictureTable() const override;

private:
    const std::map<CString, WebPictureInfo> m_noPictures;
};
