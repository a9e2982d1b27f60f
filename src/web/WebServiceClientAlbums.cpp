// The user's web albums and web pictures.

#include "WebServiceAnswers.h"
#include "WebServiceClient.h"
#include "WebServiceParams.h"

using XmlRpc::XmlRpcVariant;

namespace {

// What NewAlbum and EditAlbum have in common. The id is left out because a new album has none yet;
// EditAlbum adds it.
XmlRpcVariant AlbumParams(const WebAlbumInfo& album)
{
    XmlRpcVariant params = SignedParams();
    XmlRpcValueSetUtf8(params.member("name"), album.name);
    XmlRpcValueSetUtf8(params.member("description"), album.description);
    return params;
}

// Shared by adding and removing, which differ only in the method called. Each element is a bare
// web id string, not a struct. With an empty list the call is still made, just without "picids".
XmlRpcVariant AlbumPicturesParams(const CString& albumId, const std::vector<CString>& webIds)
{
    XmlRpcVariant params = SignedParams();
    XmlRpcValueSetUtf8(params.member("albumid"), albumId);
    SetArrayMember(params, "picids", webIds,
        [](XmlRpcVariant& element, const CString& webId) { XmlRpcValueSetUtf8(element, webId); });
    return params;
}

} // namespace

int CWebServiceClient::GetAlbums(std::vector<WebAlbumInfo>& albums)
{
    return Call("getalbums", SignedParams(), FaultRoute::LogOnly,
        [&albums](XmlRpcVariant& answer) { ReadAlbumList(answer, albums); });
}

int CWebServiceClient::NewAlbum(WebAlbumInfo& album)
{
    // The parameters are copied out of the album before the answer is read, so writing the id back
    // into the same record is harmless. The answer is a bare string, cut to kIdLength; without a
    // completed call the id keeps its old value.
    return Call("newalbum", AlbumParams(album), FaultRoute::Direct,
        [&album](XmlRpcVariant& answer) { album.id = AnswerText(answer, WebAlbumInfo::kIdLength); });
}

int CWebServiceClient::EditAlbum(const WebAlbumInfo& album)
{
    XmlRpcVariant params = AlbumParams(album);
    // Tells the service which album to change, so the record must hold the id that NewAlbum or
    // GetAlbums gave.
    XmlRpcValueSetUtf8(params.member("id"), album.id);
    return Call("editalbum", params, FaultRoute::Direct, {});
}

int CWebServiceClient::DeleteAlbum(const CString& albumId)
{
    XmlRpcVariant params = SignedParams();
    XmlRpcValueSetUtf8(params.member("id"), albumId);
    return Call("delalbum", params, FaultRoute::LogOnly, {});
}

int CWebServiceClient::AddPicturesToAlbum(const CString& albumId, const std::vector<CString>& webIds)
{
    return Call("addpicstoalbum", AlbumPicturesParams(albumId, webIds), FaultRoute::LogOnly, {});
}

int CWebServiceClient::DeletePicturesFromAlbum(const CString& albumId, const std::vector<CString>& webIds)
{
    return Call("delpicsfromalbum", AlbumPicturesParams(albumId, webIds), FaultRoute::LogOnly, {});
}

// The caller walks the pages with the help of total: with 45 pictures and perPage 20 there are
// three pages, the last holding 5. Both numbers have the same type, so swapping them compiles
// unnoticed.
int CWebServiceClient::GetWebPictures(
    std::vector<WebPictureInfo>& pictures, std::int32_t& total, std::int32_t page, std::int32_t perPage)
{
    XmlRpcVariant params = SignedParams();
    params.member("page") = page;
    params.member("perpage") = perPage;
    return Call("getwebpics", params, FaultRoute::LogOnly,
        [&](XmlRpcVariant& answer) { ReadWebPicturePage(answer, pictures, total); });
}

int CWebServiceClient::DeleteWebPictures(const std::vector<const WebPictureInfo*>& pictures)
{
    XmlRpcVariant params = SignedParams();
    // The pointers must not be null. They are followed only while the struct is being built, and
    // each picture is named by both its fsid and its web id.
    SetArrayMember(params, "webids", pictures, [](XmlRpcVariant& element, const WebPictureInfo* picture) {
        element.member("fsid") = picture->fsid;
        XmlRpcValueSetUtf8(element.member("picid"), picture->webId);
    });
    return Call("delwebpics", params, FaultRoute::LogOnly, {});
}
