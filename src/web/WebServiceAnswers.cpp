/*
 * Copies the values of an XML-RPC answer into records, member by member. The list readers give
 * AppendEach the array and a lambda that fills one record; texts of records go through AnswerText
 * with a length limit, while session, authentication and server address texts are taken as raw
 * strings. Records are added behind what the vector already holds, so a caller that wants one
 * answer alone passes an empty vector. No state is kept between calls, and type errors pass
 * through to the caller as exceptions.
 */
#include "WebServiceAnswers.h"

#include "Unicode.h"

using XmlRpc::XmlRpcVariant;

namespace {

// Appends one record per element, in the order of the array. An array member that is missing is an error
// here: its count is taken first, and an invalid value has none.
template <typename Record, typename ReadElement>
void AppendEach(XmlRpcVariant& list, std::vector<Record>& records, ReadElement readElement)
{
    const int count = list.count();
    for (int i = 0; i < count; ++i) {
        // Each element gets a new record, added only after readElement has returned. If the third
        // of five elements throws, the list has gained the first two and nothing of the third.
        Record record;
        readElement(list.element(i), record);
        records.push_back(std::move(record));
    }
}

} // namespace

void XmlRpcValueSetUtf8(XmlRpcVariant& value, const CString& text)
{
    value = XmlRpcVariant(WideToValidUtf8(text));
}

void ReadAlbumList(XmlRpcVariant& answer, std::vector<WebAlbumInfo>& albums)
{
    AppendEach(answer, albums, [](XmlRpcVariant& element, WebAlbumInfo& album) {
        album.id = AnswerText(element.member("id"), WebAlbumInfo::kIdLength);
        album.name = AnswerText(element.member("name"), WebAlbumInfo::kNameLength);
        album.description = AnswerText(element.member("description"), WebAlbumInfo::kDescriptionLength);
        // The inner call appends to the album still being filled, with CString as its record type.
        // An error in one web id therefore drops the whole album, while the albums before it stay.
        AppendEach(element.member("webids"), album.webIds,
            [](XmlRpcVariant& webId, CString& text) { text = AnswerText(webId, WebPictureInfo::kWebIdLength); });
    });
}

void ReadWebPicturePage(XmlRpcVariant& answer, std::vector<WebPictureInfo>& pictures, std::int32_t& total)
{
    // Read before the pictures: a total of the wrong kind throws with the list untouched, whereas
    // an error in piclist leaves the new total set.
    total = answer.member("allcount").asInt();
    AppendEach(answer.member("piclist"), pictures, [](XmlRpcVariant& element, WebPictureInfo& picture) {
        picture.gid = element.member("gid").asInt();
        picture.webId = AnswerText(element.member("webid"), WebPictureInfo::kWebIdLength);
        picture.fsid = element.member("fsid").asInt();
        picture.suffix = AnswerText(element.member("suffix"), WebPictureInfo::kSuffixLength);
        picture.osuffix = AnswerText(element.member("osuffix"), WebPictureInfo::kSuffixLength);
        picture.pictime = element.member("pictime").asInt();
        picture.tagtime = element.member("tagtime").asInt();
        picture.title = AnswerText(element.member("title"), WebPictureInfo::kTitleLength);
    });
}

void ReadFriendList(XmlRpcVariant& answer, std::vector<FriendInfo>& friends)
{
    AppendEach(answer, friends, [](XmlRpcVariant& element, FriendInfo& person) {
        person.friendId = element.member("friendId").asInt();
        person.name = AnswerText(element.member("name"), FriendInfo::kNameLength);
    });
}

void ReadFrameGroups(XmlRpcVariant& answer, std::vector<FrameGroupRecord>& groups)
{
    AppendEach(answer, groups, [](XmlRpcVariant& element, FrameGroupRecord& group) {
        group.name = AnswerText(element.member("frmname"), FramePhotoRecord::kTextLength);
        // Frame ids are read as doubles, here and in ReadFramePhotos, unlike the integer ids of
        // friends and persons.
        group.id = element.member("frmid").asDouble();
    });
}

void ReadFramePhotos(XmlRpcVariant& answer, std::vector<FramePhotoRecord>& frames)
{
    AppendEach(answer, frames, [](XmlRpcVariant& element, FramePhotoRecord& frame) {
        frame.id = element.member("frmpid").asDouble();
        frame.name = AnswerText(element.member("fpname"), FramePhotoRecord::kTextLength);
        frame.previewUrl = AnswerText(element.member("fppvurl"), FramePhotoRecord::kTextLength);
        frame.pictureUrl = AnswerText(element.member("fpurl"), FramePhotoRecord::kTextLength);
    });
}

void ReadFriendAlbums(XmlRpcVariant& answer, std::vector<WebAlbumInfo>& albums)
{
    AppendEach(answer, albums, [](XmlRpcVariant& element, WebAlbumInfo& album) {
        album.id = AnswerText(element.member("id"), WebAlbumInfo::kIdLength);
        album.name = AnswerText(element.member("name"), WebAlbumInfo::kNameLength);
        // The web ids are not read in this form of the list: webIds stays empty, and picCount
        // alone tells the album's size.
        album.picCount = element.member("piccount").asInt();
    });
}

void ReadFriendAlbumPage(XmlRpcVariant& answer, std::vector<WebPictureInfo>& pictures, std::int32_t& total)
{
    total = answer.member("allcount").asInt();
    AppendEach(answer.member("piclist"), pictures, [](XmlRpcVariant& element, WebPictureInfo& picture) {
        // Just the three values that a thumbnail's address is built from; gid, title and times are
        // not filled in.
        picture.webId = AnswerText(element.member("webid"), WebPictureInfo::kWebIdLength);
        picture.fsid = element.member("fsid").asInt();
        picture.suffix = AnswerText(element.member("suffix"), WebPictureInfo::kSuffixLength);
    });
}

void ReadFriendAlbumTitles(XmlRpcVariant& answer, std::vector<WebPictureInfo>& pictures)
{
    // The total is not kept, but must be a number all the same.
    answer.member("allcount").asInt();
    // Neither fsid nor suffix is read, so these records do not suffice for a thumbnail's address.
    AppendEach(answer.member("piclist"), pictures, [](XmlRpcVariant& element, WebPictureInfo& picture) {
        picture.title = AnswerText(element.member("title"), WebPictureInfo::kTitleLength);
        picture.webId = AnswerText(element.member("webid"), WebPictureInfo::kWebIdLength);
    });
}

void ReadFaceVectorIds(XmlRpcVariant& answer, std::vector<FaceVectorIdRecord>& ids)
{
    AppendEach(answer, ids, [](XmlRpcVariant& element, FaceVectorIdRecord& id) {
        id.vectorId = AnswerText(element.member("vid"), kVectorIdLength);
        id.gid = element.member("gid").asInt();
        id.x1 = element.member("xpos").asInt();
        id.y1 = element.member("ypos").asInt();
        id.changeTime = element.member("piclastchangetime").asInt();
    });
}

void ReadPersonIds(XmlRpcVariant& answer, std::vector<PersonIdRecord>& persons)
{
    AppendEach(answer, persons, [](XmlRpcVariant& element, PersonIdRecord& person) {
        person.personName = AnswerText(element.member("personname"), kPersonNameLength);
        person.personId = element.member("personid").asInt();
    });
}

bool ReadRecognition(XmlRpcVariant& answer, std::vector<RecognitionResult>& results)
{
    AppendEach(answer.member("resultlist"), results, [](XmlRpcVariant& element, RecognitionResult& result) {
        result.vectorId = AnswerText(element.member("vid"), kVectorIdLength);
        result.personId = element.member("personid").asInt();
        result.personName = AnswerText(element.member("personname"), kPersonNameLength);
    });
    // Read last, so the results are already appended when a flag of the wrong kind throws. A
    // missing resultlist throws before the flag is looked at, even if the flag is there.
    return answer.member("running").asBool();
}

std::string ReadStarSearchSession(XmlRpcVariant& answer)
{
    return answer.member("sid").asString();
}

std::string ReadAuthString(XmlRpcVariant& answer)
{
    return answer.member("authstring").asString();
}

UploadServerInfo ReadUploadServer(XmlRpcVariant& answer)
{
    UploadServerInfo server;
    // Starting at 0, substr accepts a shorter or empty address and cuts a longer one to
    // kAddressLength bytes.
    server.address = answer.member("ip").asString().substr(0, UploadServerInfo::kAddressLength);
    server.port = answer.member("port").asInt();
    return server;
}

GidScope ReadGidScope(XmlRpcVariant& answer)
{
    GidScope scope;
    scope.from = answer.member("from").asInt();
    scope.to = answer.member("to").asInt();
    return scope;
}

void ReadUploadAnswer(XmlRpcVariant& answer, WebPictureInfo& picture)
{
    // Writes into a picture the caller already has: these four fields are replaced and the others,
    // such as the title, keep their values. An error midway leaves the earlier fields replaced.
    picture.gid = answer.member("gid").asInt();
    picture.fsid = answer.member("fsid").asInt();
    picture.suffix = AnswerText(answer.member("suffix"), WebPictureInfo::kSuffixLength);
    picture.webId = AnswerText(answer.member("webid"), WebPictureInfo::kWebIdLength);
}

void ReadDownloadedPicture(XmlRpcVariant& answer, const CString& webId, DownloadedPicture& picture)
{
    XmlRpcVariant& info = answer.member("picinfo");
    picture.gid = info.member("gid").asInt();
    picture.webChangeTime = info.member("pictime").asInt();
    picture.webTagTime = info.member("tagtime").asInt();
    picture.pictureTime = info.member("time").asInt();
    picture.extension = AnswerText(info.member("ext"), PictureUploadInfo::kExtensionLength);
    picture.note = AnswerText(info.member("note"), PictureUploadInfo::kNoteLength);
    picture.place = AnswerText(info.member("place"), PictureUploadInfo::kPlaceLength);
    picture.tags = AnswerText(info.member("tags"), PictureUploadInfo::kTagsLength);
    picture.webTitle = AnswerText(info.member("title"), PictureUploadInfo::kWebTitleLength);
    // The web id is the one the caller passed in, not one from the answer, cut to the same length
    // as the ids read from answers.
    picture.webId = webId.Left(WebPictureInfo::kWebIdLength);
    // The image is moved out of the answer to spare a copy, so the answer must not be read for it
    // again.
    picture.bytes = std::move(answer.member("picimage").asBinary());
    // The faces come last and their array is required: a picture without faces needs an empty
    // traininfo. If it is missing, the call throws with the fields and bytes already filled in.
    AppendEach(answer.member("traininfo"), picture.faces, [](XmlRpcVariant& element, DownloadedFace& face) {
        face.xpos = element.member("xpos").asInt();
        face.ypos = element.member("ypos").asInt();
        face.xpos2 = element.member("xpos2").asInt();
        face.ypos2 = element.member("ypos2").asInt();
        face.vid = AnswerText(element.member("vid"), kVectorIdLength);
        face.personId = element.member("personid").asInt();
    });
}
