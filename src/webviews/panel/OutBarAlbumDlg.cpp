#include "OutBarAlbumDlg.h"

IMPLEMENT_DYNCREATE(COutBarAlbumDlg, CFormView)

COutBarAlbumDlg::COutBarAlbumDlg() : CFormView(IDD) {}

void COutBarAlbumDlg::LoadAlbums() {}

void COutBarAlbumDlg::RefreshAlbums() {}

void COutBarAlbumDlg::StopWorkers() {}

void COutBarAlbumDlg::Clear() {}

void COutBarAlbumDlg::SetLoginState(int) {}

void COutBarAlbumDlg::OnDraw(CDC*) {}

CString COutBarAlbumDlg::GetHoverAlbumId() { return {}; }

CString COutBarAlbumDlg::ChooseAlbum(const CString&) { return {}; }
