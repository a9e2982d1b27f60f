#include "OutBarSpaceDlg.h"

IMPLEMENT_DYNCREATE(COutBarSpaceDlg, CFormView)

COutBarSpaceDlg::COutBarSpaceDlg() : CFormView(IDD) {}

void COutBarSpaceDlg::LoadWebPictures() {}

void COutBarSpaceDlg::StopWorkers() {}

void COutBarSpaceDlg::Clear() {}

void COutBarSpaceDlg::AddDownloadedPictures(const std::vector<WebPictureInfo>&) {}

void COutBarSpaceDlg::Refresh() {}

void COutBarSpaceDlg::SetLoginState(int) {}

std::optional<CString> COutBarSpaceDlg::FindItemById(std::int32_t) const
{
    return std::nullopt;
}

std::optional<std::int32_t> COutBarSpaceDlg::FindItemByName(const CString&) const
{
    return std::nullopt;
}

void COutBarSpaceDlg::OnDraw(CDC*) {}
