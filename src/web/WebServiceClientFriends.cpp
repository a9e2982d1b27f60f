// The user's friends, their albums and pictures, and messages to them.

#include "WebServiceAnswers.h"
#include "WebServiceClient.h"
#include "WebServiceParams.h"

using XmlRpc::XmlRpcVariant;

namespace {

// A download of a whole friend's album takes its first pictures, as many as one page holds.
constexpr std::int32_t kAlbumTitlesPerPage = 300;

// Keeps the request the same for both readers of a friend's album, GetFriendAlbumPictures and
// GetFriendAlbumPictureTitles. Pages count from 1.
XmlRpcVariant FriendAlbumPageParams(const CString& albumId, std::int32_t page, std::int32_t perPage)
{
    XmlRpcVariant params = SignedParams();
    XmlRpcValueSetUtf8(params.member("albumid"), albumId);
    params.member("page") = page;
    params.member("perpage") = perPage;
    return params;
}

} // namespace

int CWebServiceClient::GetFriendList(std::vector<FriendInfo>& friends)
{
    // The signed-in user is known from the authentication string, so no user id is sent.
    return Call("getfriendlist", SignedParams(), FaultRoute::LogOnly,
        [&friends](XmlRpcVariant& answer) { ReadFriendList(answer, friends); });
}

int CWebServiceClient::GetFriendAlbums(std::int32_t friendId, std::vector<WebAlbumInfo>& albums)
{
    XmlRpcVariant params = SignedParams();
    // Only the friend is named here; the albums come back in one answer, without pages.
    params.member("friendid") = friendId;
    return Call("getfriendalbums", params, FaultRoute::LogOnly,
        [&albums](XmlRpcVariant& answer) { ReadFriendAlbums(answer, albums); });
}

// Answers have the same shape as those of GetWebPictures and go through the same reader. Mind the
// argument order: page and perPage come last here but before total in GetFriendAlbumPictures.
int CWebServiceClient::GetFriendWebPictures(std::int32_t friendId, std::vector<WebPictureInfo>& pictures,
    std::int32_t& total, std::int32_t page, std::int32_t perPage)
{
    XmlRpcVariant params = SignedParams();
    params.member("page") = page;
    params.member("perpage") = perPage;
    params.member("friendid") = friendId;
    return Call("getfriendwebpics", params, FaultRoute::LogOnly,
        [&](XmlRpcVariant& answer) { ReadWebPicturePage(answer, pictures, total); });
}

int CWebServiceClient::GetFriendAlbumPictures(const CString& albumId, std::int32_t page, std::int32_t perPage,
    std::int32_t& total, std::vector<WebPictureInfo>& pictures)
{
    // The page has its own reader, ReadFriendAlbumPage, which also fills total; a caller needs
    // that to know how many pages to ask for.
    return Call("getfriendalbumpics", FriendAlbumPageParams(albumId, page, perPage), FaultRoute::LogOnly,
        [&](XmlRpcVariant& answer) { ReadFriendAlbumPage(answer, pictures, total); });
}

// Calls the same service method as GetFriendAlbumPictures and differs in the fixed page and in the
// reader. Only page 1 is requested: of an album with 450 pictures the first 300 come back and the
// other 150 are not asked for. No total is handed out, so the caller cannot tell from the result
// that there were more.
int CWebServiceClient::GetFriendAlbumPictureTitles(const CString& albumId, std::vector<WebPictureInfo>& pictures)
{
    return Call("getfriendalbumpics", FriendAlbumPageParams(albumId, 1, kAlbumTitlesPerPage), FaultRoute::LogOnly,
        [&pictures](XmlRpcVariant& answer) { ReadFriendAlbumTitles(answer, pictures); });
}

// One call serves all the recipients, so there is a single result for the whole list and not one
// per friend. A fault is shown to the user.
int CWebServiceClient::SendFriendMessage(const FriendMessage& message)
{
    XmlRpcVariant params = SignedParams();
    XmlRpcValueSetUtf8(params.member("subject"), message.subject);
    XmlRpcValueSetUtf8(params.member("content"), message.content);
    // The elements are plain integer ids; a message without friends is still sent to the service,
    // but with no "friendlist" member.
    SetArrayMember(params, "friendlist", message.friends,
        [](XmlRpcVariant& element, std::int32_t friendId) { element = friendId; });
    return Call("sendfriendmessage", params, FaultRoute::Direct, {});
}
