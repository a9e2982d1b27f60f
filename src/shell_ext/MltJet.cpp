#include "MltJet.h"

#include "SearchHost.h"
#include "ShellExecute.h"
#include "Unicode.h"
#include "UrlEncode.h"

#include <algorithm>
#include <array>
#include <string_view>

extern const std::u16string_view kMltShellRegistryScript;

namespace {

constexpr std::array<std::u16string_view, 10> kPictureExtensions
    = {u"jpg", u"peg", u"bmp", u"tif", u"gif", u"pcx", u"png", u"tga", u"wmf", u"emf"};

// The search address is formatted into a buffer of this many units; a longer one is not opened, since cutting it
// would search for another picture.
constexpr int kAddressBufferUnits = 1024;

// Copies at most size - 1 units and a zero, as the menu's callers expect of a text buffer.
void CopyWide(const char16_t* text, char16_t* buffer, UINT size)
{
    if (size == 0)
        return;
    const size_t count = std::min<size_t>(WideLength(text), size - 1);
    std::copy_n(text, count, buffer);
    buffer[count] = 0;
}

// The same for narrow (UTF-8) text, cut only between characters.
void CopyNarrow(const char16_t* text, char* buffer, UINT size)
{
    if (size == 0)
        return;
    const std::string narrow = WideToUtf8(text);
    size_t count = std::min<size_t>(narrow.size(), size - 1);
    while (count > 0 && count < narrow.size() && (static_cast<unsigned char>(narrow[count]) & 0xC0) == 0x80)
        --count;
    std::copy_n(narrow.data(), count, buffer);
    buffer[count] = 0;
}

} // namespace

bool HasPictureExtension(const char16_t* path)
{
    // Up to three units taken backwards, placed from the right; units not taken stay 0.
    std::array<char16_t, 3> extension = {};
    size_t taken = 0;
    for (size_t end = WideLength(path); end > 0 && taken < extension.size(); --end) {
        if (path[end - 1] == u'.')
            break;
        extension[extension.size() - 1 - taken] = FoldToLower(path[end - 1]);
        ++taken;
    }
    const std::u16string_view text(extension.data(), extension.size());
    return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), text) != kPictureExtensions.end();
}

HRESULT CMltJet::UpdateRegistry(BOOL registering)
{
    return GetComModule().UpdateRegistryFromScript(kMltShellRegistryScript, registering);
}

HRESULT CMltJet::Initialize(LPCITEMIDLIST /*folder*/, IDataObject* dataObject, HKEY /*progIdKey*/)
{
    if (!dataObject)
        return E_INVALIDARG;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    if (FAILED(dataObject->GetData(&format, &medium)))
        return E_INVALIDARG;
    if (!GlobalLock(medium.hGlobal)) {
        ReleaseStgMedium(&medium);
        return E_INVALIDARG;
    }
    const HDROP drop = medium.hGlobal;
    m_isPicture = 0;
    // A path too long for the buffer is not cut: the cut text could pass the extension test and be searched for.
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1 && DragQueryFileW(drop, 0, nullptr, 0) < MAX_PATH) {
        DragQueryFileW(drop, 0, m_path, MAX_PATH);
        m_isPicture = HasPictureExtension(m_path) ? 1 : 0;
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return S_OK;
}

HRESULT CMltJet::QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT /*lastId*/, UINT flags)
{
    if ((flags & CMF_DEFAULTONLY) || !m_isPicture)
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
    InsertMenuW(menu, index, MF_BYPOSITION, firstId, kMenuText);
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);
}

HRESULT CMltJet::GetCommandString(UINT_PTR commandOffset, UINT type, UINT* /*reserved*/, char* name, UINT size)
{
    if (commandOffset != 0 || !(type & (GCS_HELPTEXTA | GCS_UNICODE)) || (!name && size))
        return E_INVALIDARG;
    if (type & GCS_UNICODE)
        CopyWide(kMenuText, reinterpret_cast<char16_t*>(name), size);
    else
        CopyNarrow(kMenuText, name, size);
    return S_OK;
}

HRESULT CMltJet::InvokeCommand(CMINVOKECOMMANDINFO* info)
{
    // The verb is either a text or the command offset in its low word; only offset 0 is ours.
    if (!info || reinterpret_cast<UINT_PTR>(info->lpVerb) != 0)
        return E_INVALIDARG;
    WebPicSearch(nullptr, CComBSTR(m_path));
    return S_OK;
}

HRESULT CMltJet::WebPicSearch(BSTR bstrUrl, BSTR bstrImgSrc)
{
    CComBSTR encodedUrl;
    encodedUrl.Attach(UrlEncodeBstr(bstrUrl));
    CComBSTR encodedPicture;
    encodedPicture.Attach(UrlEncodeBstr(bstrImgSrc));
    OpenSearchPage(encodedUrl, encodedPicture);
    return S_OK;
}

HRESULT CMltJet::OpenSearchPage(BSTR encodedUrl, BSTR encodedPicture)
{
    CString address;
    address.Format(u"%s/getresult.mlt?action=show&imgurl=%s&refer=%s", GetPictureSearchHost().GetString(),
        encodedPicture ? encodedPicture : u"", encodedUrl ? encodedUrl : u"");
    if (address.GetLength() >= kAddressBufferUnits)
        return E_INVALIDARG;
    // The address goes to the browser whole, as one argument: no character of a file name can add another.
    SHELLEXECUTEINFOW info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = u"open";
    info.lpFile = address.GetString();
    info.nShow = SW_SHOWMAXIMIZED;
    ShellExecuteExW(&info);
    return S_OK;
}
