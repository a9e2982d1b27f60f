#pragma once
// Reading the service's answers into the program's records, and writing the program's texts into requests.
// Answers are outside input: each reader takes the answer value as the call returned it and throws
// XmlRpcException (a type error, code -1) at the first answer, member or element of another kind than the
// method's. Records appended before that stay appended; a member that is missing reads as 0, false or empty.

#include "CString.h"
#include "FaceDataRecords.h"
#include "FrameRecords.h"
#include "FriendRecords.h"
#include "TransferRecords.h"
#include "WebAlbumRecords.h"
#include "XmlRpcAnswerText.h"
#include "XmlRpcVariant.h"

#include <cstdint>
#include <string>
#include <vector>

// Sets the value to the UTF-8 form of the text; bytes a file name carried become U+FFFD, as the service reads
// only valid UTF-8.
void XmlRpcValueSetUtf8(XmlRpc::XmlRpcVariant& value, const CString& text);

// getalbums: an array of albums with their web ids.
void ReadAlbumList(XmlRpc::XmlRpcVariant& answer, std::vector<WebAlbumInfo>& albums);
// getwebpics and getfriendwebpics: the total and one page of pictures.
void ReadWebPicturePage(XmlRpc::XmlRpcVariant& answer, std::vector<WebPictureInfo>& pictures, std::int32_t& total);
void ReadFriendList(XmlRpc::XmlRpcVariant& answer, std::vector<FriendInfo>& friends);
// getframelist and getframephotos: the frame groups, and the frames of one group.
void ReadFrameGroups(XmlRpc::XmlRpcVariant& answer, std::vector<FrameGroupRecord>& groups);
void ReadFramePhotos(XmlRpc::XmlRpcVariant& answer, std::vector<FramePhotoRecord>& frames);
void ReadFriendAlbums(XmlRpc::XmlRpcVariant& answer, std::vector<WebAlbumInfo>& albums);
// getfriendalbumpics for the album view: the total and one page of web ids, storage numbers and suffixes.
void ReadFriendAlbumPage(XmlRpc::XmlRpcVariant& answer, std::vector<WebPictureInfo>& pictures, std::int32_t& total);
// getfriendalbumpics for a download: titles and web ids.
void ReadFriendAlbumTitles(XmlRpc::XmlRpcVariant& answer, std::vector<WebPictureInfo>& pictures);
void ReadFaceVectorIds(XmlRpc::XmlRpcVariant& answer, std::vector<FaceVectorIdRecord>& ids);
void ReadPersonIds(XmlRpc::XmlRpcVariant& answer, std::vector<PersonIdRecord>& persons);
// Returns the answer's "running" flag.
bool ReadRecognition(XmlRpc::XmlRpcVariant& answer, std::vector<RecognitionResult>& results);
// mirelto.bar.search: the session id of the result page, byte for byte (empty: none named).
std::string ReadStarSearchSession(XmlRpc::XmlRpcVariant& answer);
// login: the authentication string, byte for byte.
std::string ReadAuthString(XmlRpc::XmlRpcVariant& answer);
UploadServerInfo ReadUploadServer(XmlRpc::XmlRpcVariant& answer);
struct GidScope {
    std::int32_t from = 0;
    std::int32_t to = 0;
};
GidScope ReadGidScope(XmlRpc::XmlRpcVariant& answer);
// picupload: the picture's numbers, suffix and web id on the service.
void ReadUploadAnswer(XmlRpc::XmlRpcVariant& answer, WebPictureInfo& picture);
// picdownload: the picture's fields (and the web id the download was made for), its bytes and its faces, in
// this order.
void ReadDownloadedPicture(XmlRpc::XmlRpcVariant& answer, const CString& webId, DownloadedPicture& picture);
