/*
 * Adds a picture preview to the file dialog by hooking a template panel into it. The constructor
 * stores the object's address in the dialog's custom data, and the static HookProc gets it back
 * from each notification to call OnSelChange. That method asks the dialog for the selected path,
 * and if the extension is a picture's, LoadPreview reads the file and DrawPreview paints it. The
 * loaded picture stays in m_preview, and drawing it takes the paint lock shared with other
 * threads.
 */
#include "FileDlgEx.h"

#include "DC.h"
#include "DrawingGlobals.h"
#include "ImageTypes.h"
#include "StringTable.h"
#include "Unicode.h"

#include <filesystem>
#include <mutex>
#include <system_error>

IMPLEMENT_DYNAMIC(CFileDlgEx, CFileDialog)

namespace {

constexpr UINT kPreviewAreaText = 42316;

DWORD ImageTypeOfPath(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    const int dot = path.ReverseFind(u'.');
    // ReverseFind gives -1 for a missing character, so a name with neither dot nor slash is
    // refused too. A dot in a folder name does not count: in /a.b/c the dot is at 2 and the slash
    // at 4.
    if (dot <= slash)
        return kImageTypeNone;
    // Lower case makes PHOTO.JPG and photo.jpg look up the same type.
    CString extension = path.Mid(dot + 1);
    extension.MakeLower();
    return ImageTypeFromExtension(extension.View());
}

} // namespace

CFileDlgEx::CFileDlgEx(
    BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExt, fileName, flags, filter, parent)
{
    m_ofn.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST;
    m_ofn.lpTemplateName = kPreviewTemplate;
    m_ofn.lpfnHook = &CFileDlgEx::HookProc;
    // The hook is a plain function without an object, so this is its way back; the object must
    // stay at this address while the dialog is open.
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

UINT_PTR CFileDlgEx::HookProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        CWnd* panel = CWnd::FromHandle(dialog);
        if (CWnd* preview = panel->GetDlgItem(kPreviewStatic))
            preview->SetWindowText(LoadStringResource(kPreviewAreaText));
        // The hook receives the template panel, a child of the real dialog, so it is the parent
        // that gets centred.
        if (CWnd* fileDialog = panel->GetParent())
            fileDialog->CenterWindow();
        break;
    }
    case WM_NOTIFY: {
        const auto& notify = *reinterpret_cast<const OFNOTIFY*>(lParam);
        if (auto* self = reinterpret_cast<CFileDlgEx*>(notify.lpOFN->lCustData))
            self->OnSelChange(dialog, notify);
        break;
    }
    default:
        break;
    }
    // Zero leaves the message to the dialog's default handling.
    return 0;
}

BOOL CFileDlgEx::OnSelChange(HWND panel, const OFNOTIFY& notify)
{
    if (notify.hdr.code != CDN_SELCHANGE)
        return FALSE;
    CString path;
    // The panel's parent answers this message. The result counts the characters needed with the
    // terminator, is negative on an error, and exceeds the buffer size when the path was cut off.
    const LRESULT needed = ::SendMessage(::GetParent(panel), CDM_GETFILEPATH, kMaxPreviewPath,
        reinterpret_cast<LPARAM>(path.GetBufferSetLength(kMaxPreviewPath)));
    path.ReleaseBuffer();
    if (needed <= 0 || needed > kMaxPreviewPath || ImageTypeOfPath(path) == kImageTypeNone)
        return FALSE;
    if (!LoadPreview(path))
        return FALSE;
    DrawPreview(panel);
    return TRUE;
}

BOOL CFileDlgEx::LoadPreview(const CString& path)
{
    const std::string bytes = WideToUtf8(path);
    std::error_code error;
    // This limit counts UTF-8 bytes: 300 two-byte letters make 600 bytes and are refused, though
    // they fit the 520-character buffer. The error code argument keeps a failed file query from
    // throwing.
    if (bytes.size() >= kMaxPreviewPath || !std::filesystem::is_regular_file(bytes, error))
        return FALSE;
    const DWORD type = ImageTypeOfPath(path);
    m_preview.Startup(type, bytes.c_str(), 0);
    return m_preview.Load(bytes.c_str(), type) && m_preview.IsValid();
}

void CFileDlgEx::DrawPreview(HWND panel)
{
    CWnd* preview = CWnd::FromHandle(panel)->GetDlgItem(kPreviewStatic);
    if (!preview || !m_preview.IsValid())
        return;
    CRect client;
    preview->GetClientRect(&client);
    m_previewSize = client.Size();
    CClientDC dc(preview);
    // Held to the end of the function, so that realising the palette and drawing are not split by
    // another thread using the same handle.
    const std::lock_guard lock(g_paintLock);
    DrawDibRealize(g_drawDibHandle, dc.m_hDC, TRUE);
    // Stretched over the whole static: the preview does not keep the picture's proportions.
    DrawDibDraw(g_drawDibHandle, dc.m_hDC, 0, 0, m_previewSize.cx, m_previewSize.cy, m_preview.GetDIB(),
        m_preview.GetBits(0), 0, 0, -1, -1, DDF_BACKGROUNDPAL);
}
