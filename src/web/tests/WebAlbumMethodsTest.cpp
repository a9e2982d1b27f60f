// The user's web albums and web pictures against the service double.

#include "Unicode.h"
#include "WebServiceClient.h"
#include "WebServiceTestSupport.h"

using namespace mlt::test;

namespace {

// Each test starts with ann signed in, sets up albums and pictures by talking to m_double
// directly, then calls a CWebServiceClient and compares both what came back and the whole XML that
// went out. Neither the sign-in nor Service() counts as a request, so OnlyRequest() and Requests()
// hold just the client's own calls. Expected members stand in alphabetical order, which is why
// Auth and Ver change places among them.
class WebAlbumMethodsTest : public WebServiceTest {
protected:
    WebAlbumMethodsTest() : m_token(SignIn()) {}

    // The arguments are pasted unescaped into a quoted literal, so a title with an apostrophe
    // would break it. The fixed gid of 7 is what GetWebPicturesReadsOnePage expects back. Unquote
    // leaves the bare web id of the answer.
    std::string AddPicture(const std::string& title, const std::string& album = "")
    {
        return Unquote(m_double.Service(
            "add_picture", "{'owner': 'ann', 'title': '" + title + "', 'album': '" + album + "', 'gid': 7}"));
    }
    std::string AddAlbum(const std::string& name)
    {
        return Unquote(m_double.Service("add_album", "{'owner': 'ann', 'name': '" + name + "'}"));
    }

    std::string m_token;
};

TEST_F(WebAlbumMethodsTest, GetAlbumsReadsEachAlbumWithItsWebIds)
{
    const std::string first = AddAlbum("first");
    m_double.Service("add_album", "{'owner': 'ann', 'name': 'second', 'description': 'nothing yet'}");
    const std::string picture = AddPicture("p", first);
    // Bob's album must not turn up in the answer: the token decides whose albums are listed.
    m_double.Service("add_account", "{'name': 'bob', 'password': 'x'}");
    m_double.Service("add_album", "{'owner': 'bob', 'name': 'not ann'}");
    CWebServiceClient client(true);
    // One blank entry is there beforehand, so appending ann's two albums gives 3; a client that
    // emptied the list first would give 2.
    std::vector<WebAlbumInfo> albums(1);
    ASSERT_EQ(kCallDone, client.GetAlbums(albums));
    ASSERT_EQ(3u, albums.size()) << "appended to what the list held";
    EXPECT_EQ(CString(Utf8ToCString(first)), albums[1].id);
    EXPECT_EQ(CString(u"first"), albums[1].name);
    ASSERT_EQ(1u, albums[1].webIds.size());
    EXPECT_EQ(Utf8ToCString(picture), albums[1].webIds[0]);
    EXPECT_EQ(CString(u"second"), albums[2].name);
    EXPECT_EQ(CString(u"nothing yet"), albums[2].description);
    EXPECT_TRUE(albums[2].webIds.empty());
    EXPECT_EQ(CallXml("getalbums", Struct(Auth(m_token) + Ver())), OnlyRequest().xml);
}

TEST_F(WebAlbumMethodsTest, GetAlbumsCutsLongTexts)
{
    // Every text is longer than its limit: 70 characters of name are cut to 60, 1500 of
    // description to 1024, and the web id of 25 to 18.
    const std::string description(1500, 'd');
    m_double.AnswerValue("mirelto.client.getalbums",
        "[{'id': 'A1', 'name': '" + std::string(70, 'n') + "', 'description': '" + description
            + "', 'webids': ['W123456789012345678901234']}]");
    CWebServiceClient client(true);
    std::vector<WebAlbumInfo> albums;
    ASSERT_EQ(kCallDone, client.GetAlbums(albums));
    ASSERT_EQ(1u, albums.size());
    EXPECT_EQ(CString(std::u16string(60, u'n')), albums[0].name);
    EXPECT_EQ(CString(std::u16string(1024, u'd')), albums[0].description);
    EXPECT_EQ(CString(u"W12345678901234567"), albums[0].webIds.at(0));

    // A character beyond the first 65536 takes two units: one that would be cut in half is left out whole.
    m_double.AnswerValue("mirelto.client.getalbums",
        "[{'id': 'A1', 'name': '" + std::string(59, 'n') + "\U0001F600', 'description': '\U0001F600', 'webids': []}]");
    std::vector<WebAlbumInfo> cut;
    ASSERT_EQ(kCallDone, client.GetAlbums(cut));
    ASSERT_EQ(1u, cut.size());
    // 59 letters and a surrogate pair make 61 units. A plain cut at 60 would keep half of the
    // pair, so only the 59 letters remain. The same character alone in the description is within
    // its limit and stays.
    EXPECT_EQ(CString(std::u16string(59, u'n')), cut[0].name);
    EXPECT_EQ(CString(u"\U0001F600"), cut[0].description);
}

TEST_F(WebAlbumMethodsTest, GetAlbumsOfAnotherShape)
{
    // An empty struct or an empty string passes for an empty list. Any other value that is no list
    // is a fault, and so is an album without webids or with a number where a string belongs.
    const std::pair<const char*, int> cases[] = {
        {"{}", kCallDone},
        {"''", kCallDone},
        {"'albums'", kCallFault},
        {"7", kCallFault},
        {"{'id': 'A1'}", kCallFault},
        {"[{'id': 'A1', 'webids': []}, {'id': 'A2'}]", kCallFault},
        {"[{'id': 'A1', 'webids': [5]}]", kCallFault},
        {"[{'id': 5, 'webids': []}]", kCallFault},
    };
    for (const auto& [answer, result] : cases) {
        m_double.AnswerValue("mirelto.client.getalbums", answer);
        CWebServiceClient client(true);
        std::vector<WebAlbumInfo> albums;
        EXPECT_EQ(result, client.GetAlbums(albums)) << answer;
        // The albums read before the failure stay.
        EXPECT_EQ(std::string(answer).starts_with("[{'id': 'A1', 'webids': []}") ? 1u : 0u, albums.size()) << answer;
    }
}

TEST_F(WebAlbumMethodsTest, NewAndEditAlbum)
{
    CWebServiceClient client(true);
    WebAlbumInfo album;
    album.name = u"holiday";
    album.description = u"by the sea";
    ASSERT_EQ(kCallDone, client.NewAlbum(album));
    // NewAlbum writes the id given by the service into the record; EditAlbum below depends on it
    // to name the album.
    EXPECT_FALSE(album.id.IsEmpty());
    const std::string id = WideToUtf8(album.id);

    album.name = u"summer";
    album.description = u"";
    ASSERT_EQ(kCallDone, client.EditAlbum(album));
    // The whole state is compared, so the edit must have changed the one album in place and
    // emptied its description rather than kept the old text.
    EXPECT_EQ("[{'id': '" + id + "', 'owner': 'ann', 'name': 'summer', 'description': '', 'webids': []}]",
        m_double.Service("state", "{'what': 'albums'}"));

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(
        CallXml("newalbum",
            Struct(Auth(m_token) + Member("description", Str("by the sea")) + Member("name", Str("holiday")) + Ver())),
        requests[0].xml);
    // The empty description is sent as an empty string. Leaving the member out would not tell the
    // service to clear it.
    EXPECT_EQ(CallXml("editalbum",
                  Struct(Auth(m_token) + Member("description", Str("")) + Member("id", Str(id))
                      + Member("name", Str("summer")) + Ver())),
        requests[1].xml);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WebAlbumMethodsTest, AlbumFaultsAreShownDirectly)
{
    AddAlbum("taken");
    // With a limit of 2 and "taken" already stored, there is room for exactly one more: "second"
    // fits and "third" is refused for the number, not for its name.
    m_double.Service("set_account", "{'name': 'ann', 'album_limit': 2}");
    CWebServiceClient client(true);
    WebAlbumInfo album;
    album.name = u"taken";
    EXPECT_EQ(kCallFault, client.NewAlbum(album));
    EXPECT_TRUE(album.id.IsEmpty());
    album.name = u"second";
    ASSERT_EQ(kCallDone, client.NewAlbum(album));
    album.name = u"third";
    EXPECT_EQ(kCallFault, client.NewAlbum(album));
    album.name = u"taken";
    // The record was last stored as "second", so giving it the name "taken" clashes with another
    // album.
    EXPECT_EQ(kCallFault, client.EditAlbum(album));

    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(CString(u"同名相册已经存在"), shown[0].text);
    EXPECT_EQ(CString(u"相册超过最大数量，您可以到主页上用积分换取更多的相册"), shown[1].text);
    EXPECT_EQ(CString(u"同名相册已经存在"), shown[2].text);
    // The flag is false for all three: these faults do not take the way through the main window.
    for (const CShownMessage& message : shown)
        EXPECT_FALSE(message.viaMainWindow);
}

TEST_F(WebAlbumMethodsTest, PicturesInAndOutOfAlbumsAndTheAlbumDeleted)
{
    const std::string album = AddAlbum("a");
    const std::string first = AddPicture("1");
    const std::string second = AddPicture("2");
    CWebServiceClient client(true);
    const CString albumId = Utf8ToCString(album);
    ASSERT_EQ(kCallDone, client.AddPicturesToAlbum(albumId, {Utf8ToCString(first), Utf8ToCString(second)}));
    ASSERT_EQ(kCallDone, client.DeletePicturesFromAlbum(albumId, {Utf8ToCString(first)}));
    ASSERT_EQ(kCallDone, client.AddPicturesToAlbum(albumId, {}));
    // The brackets on both sides are part of the searched text, so the second picture must be the
    // only one left in the album.
    EXPECT_NE(std::string::npos, m_double.Service("state", "{'what': 'albums'}").find("'webids': ['" + second + "']"));
    ASSERT_EQ(kCallDone, client.DeleteAlbum(albumId));
    EXPECT_EQ("[]", m_double.Service("state", "{'what': 'albums'}"));
    // Faults of these methods are only logged.
    EXPECT_EQ(kCallFault, client.DeleteAlbum(albumId));
    EXPECT_TRUE(Shown().empty());

    const std::vector<CServiceRequest> requests = m_double.Requests();
    // The call with the empty list and the refused second delete were sent too, which makes five.
    ASSERT_EQ(5u, requests.size());
    EXPECT_EQ(CallXml("addpicstoalbum",
                  Struct(Member("albumid", Str(album)) + Auth(m_token)
                      + Member("picids", Array(Str(first) + Str(second))) + Ver())),
        requests[0].xml);
    EXPECT_EQ(CallXml("delpicsfromalbum",
                  Struct(Member("albumid", Str(album)) + Auth(m_token) + Member("picids", Array(Str(first))) + Ver())),
        requests[1].xml);
    // For an empty list picids is left out altogether instead of being sent as an empty array.
    EXPECT_EQ(
        CallXml("addpicstoalbum", Struct(Member("albumid", Str(album)) + Auth(m_token) + Ver())), requests[2].xml);
    EXPECT_EQ(CallXml("delalbum", Struct(Auth(m_token) + Member("id", Str(album)) + Ver())), requests[3].xml);
}

TEST_F(WebAlbumMethodsTest, GetWebPicturesReadsOnePage)
{
    for (int i = 0; i < 23; ++i)
        AddPicture("title " + std::to_string(i));
    CWebServiceClient client(true);
    std::vector<WebPictureInfo> pictures;
    std::int32_t total = 0;
    // Pages count from 1. With 20 to a page, page 2 starts at index 20, so of 23 pictures "title
    // 20" to "title 22" are left.
    ASSERT_EQ(kCallDone, client.GetWebPictures(pictures, total, 2, 20));
    EXPECT_EQ(23, total);
    ASSERT_EQ(3u, pictures.size());
    EXPECT_EQ(CString(u"title 20"), pictures[0].title);
    EXPECT_EQ(7, pictures[0].gid);
    EXPECT_EQ(CString(u"jpg"), pictures[0].suffix);
    EXPECT_EQ(CString(u"jpg"), pictures[0].osuffix);
    EXPECT_EQ(1190000000, pictures[0].pictime);
    EXPECT_EQ(1190000000, pictures[0].tagtime);
    EXPECT_NE(0, pictures[0].fsid);
    EXPECT_EQ(17, pictures[0].webId.GetLength());
    // The answer does not fill pictureId; it keeps its default of 0.
    EXPECT_EQ(0, pictures[0].pictureId);
    EXPECT_EQ(
        CallXml("getwebpics", Struct(Auth(m_token) + Member("page", Int(2)) + Member("perpage", Int(20)) + Ver())),
        OnlyRequest().xml);

    // A page beyond the last: the total all the same, and nothing appended.
    pictures.clear();
    // Set back to 0 so that the 23 below can only come from the second answer.
    total = 0;
    ASSERT_EQ(kCallDone, client.GetWebPictures(pictures, total, 3, 20));
    EXPECT_EQ(23, total);
    EXPECT_TRUE(pictures.empty());
}

TEST_F(WebAlbumMethodsTest, GetWebPicturesWithoutAPictureList)
{
    m_double.AnswerValue("mirelto.client.getwebpics", "{'allcount': 4}");
    CWebServiceClient client(true);
    std::vector<WebPictureInfo> pictures;
    std::int32_t total = 0;
    EXPECT_EQ(kCallFault, client.GetWebPictures(pictures, total, 1, 20));
    // The total is taken over before the list is looked for, so it is set although the call ends
    // in a fault.
    EXPECT_EQ(4, total);
}

TEST_F(WebAlbumMethodsTest, DeleteWebPicturesSendsStorageNumbersAndWebIds)
{
    std::vector<WebPictureInfo> pictures;
    for (int i = 0; i < 4; ++i)
        AddPicture(std::to_string(i));
    CWebServiceClient client(true);
    std::int32_t total = 0;
    ASSERT_EQ(kCallDone, client.GetWebPictures(pictures, total, 1, 10));
    // The method takes pointers into the vector, so pictures must not grow or be cleared while
    // they are in use. It also supplies the expected numbers and ids further down, which is why
    // the second reading goes into its own list.
    ASSERT_EQ(kCallDone, client.DeleteWebPictures({&pictures[0], &pictures[2], &pictures[3]}));
    ASSERT_EQ(kCallDone, client.DeleteWebPictures({}));
    std::vector<WebPictureInfo> left;
    ASSERT_EQ(kCallDone, client.GetWebPictures(left, total, 1, 10));
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(pictures[1].webId, left[0].webId);

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(4u, requests.size());
    std::string entries;
    for (const int i : {0, 2, 3})
        entries += Struct(Member("fsid", Int(pictures[i].fsid)) + Member("picid", Str(WideToUtf8(pictures[i].webId))));
    // Ver comes before webids here, as the alphabet demands. The call without pictures is made as
    // well, with the webids member missing.
    EXPECT_EQ(CallXml("delwebpics", Struct(Auth(m_token) + Ver() + Member("webids", Array(entries)))), requests[1].xml);
    EXPECT_EQ(CallXml("delwebpics", Struct(Auth(m_token) + Ver())), requests[2].xml);
}

} // namespace
