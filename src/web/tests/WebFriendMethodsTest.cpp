// The friend methods against the service double: ann and bob are friends, carl is not.

#include "Unicode.h"
#include "WebServiceClient.h"
#include "WebServiceTestSupport.h"

using namespace mlt::test;

namespace {

// Ann is the signed-in user and the other two accounts are seen through her token: bob's albums
// and pictures are open to her, carl's are refused. The tests fill the accounts through the
// double, read them through the client, and compare both the records and the XML sent. The two ids
// are kept because the service names friends by number.
class WebFriendMethodsTest : public WebServiceTest {
protected:
    WebFriendMethodsTest()
    {
        // The answer to add_account is a bare number, so it is parsed without Unquote, unlike the
        // quoted album ids.
        m_bob = std::stoi(m_double.Service("add_account", "{'name': 'bob', 'password': 'b'}"));
        m_carl = std::stoi(m_double.Service("add_account", "{'name': 'carl', 'password': 'c'}"));
        m_token = SignIn();
        m_double.Service("make_friends", "{'name': 'ann', 'other': 'bob'}");
    }

    std::string AddAlbum(const std::string& owner, const std::string& name)
    {
        return Unquote(m_double.Service("add_album", "{'owner': '" + owner + "', 'name': '" + name + "'}"));
    }
    // The default sharemode of 8 lets friends see the pictures. Titles are numbered from 0, so a
    // test can tell from a title which position a page started at.
    void AddPictures(const std::string& owner, int count, const std::string& album = "", int sharemode = 8)
    {
        const std::string fields
            = "'owner': '" + owner + "', 'album': '" + album + "', 'sharemode': " + std::to_string(sharemode);
        for (int i = 0; i < count; ++i)
            m_double.Service("add_picture", "{" + fields + ", 'title': 'picture number " + std::to_string(i) + "'}");
    }

    int m_bob = 0;
    int m_carl = 0;
    std::string m_token;
};

TEST_F(WebFriendMethodsTest, FriendList)
{
    CWebServiceClient client(true);
    std::vector<FriendInfo> friends;
    ASSERT_EQ(kCallDone, client.GetFriendList(friends));
    // Carl has an account but no friendship with ann, so one entry is all there may be.
    ASSERT_EQ(1u, friends.size());
    EXPECT_EQ(m_bob, friends[0].friendId);
    EXPECT_EQ(CString(u"bob"), friends[0].name);
    EXPECT_EQ(CallXml("getfriendlist", Struct(Auth(m_token) + Ver())), OnlyRequest().xml);
}

TEST_F(WebFriendMethodsTest, FriendListOfAnotherShape)
{
    struct Case {
        const char* answer;
        int result;
        std::size_t count;
        std::int32_t firstId;
    };
    // A wrong type in the second entry is a fault, but the first entry, already read, stays with
    // its id 5. A struct or a text is no list; an empty list is a plain success.
    const Case cases[] = {
        // The member is spelt with a capital I; another spelling reads as no id.
        {"[{'friendid': 5, 'name': 'x'}]", kCallDone, 1, 0},
        {"[{'friendId': 5, 'name': 'x'}, {'friendId': 'six'}]", kCallFault, 1, 5},
        {"{'friendId': 5}", kCallFault, 0, 0},
        {"'bob'", kCallFault, 0, 0},
        {"[]", kCallDone, 0, 0},
    };
    for (const Case& c : cases) {
        m_double.AnswerValue("mirelto.client.getfriendlist", c.answer);
        CWebServiceClient client(true);
        std::vector<FriendInfo> friends;
        EXPECT_EQ(c.result, client.GetFriendList(friends)) << c.answer;
        ASSERT_EQ(c.count, friends.size()) << c.answer;
        // Without entries there is no friends[0] to look at.
        if (c.count > 0) {
            EXPECT_EQ(c.firstId, friends[0].friendId) << c.answer;
        }
    }
}

TEST_F(WebFriendMethodsTest, FriendAlbums)
{
    const std::string album = AddAlbum("bob", "trip");
    AddPictures("bob", 3, album);
    CWebServiceClient client(true);
    std::vector<WebAlbumInfo> albums;
    ASSERT_EQ(kCallDone, client.GetFriendAlbums(m_bob, albums));
    ASSERT_EQ(1u, albums.size());
    EXPECT_EQ(Utf8ToCString(album), albums[0].id);
    EXPECT_EQ(CString(u"trip"), albums[0].name);
    // For a friend's album the answer gives a number of pictures instead of their web ids, so
    // webIds stays empty.
    EXPECT_EQ(3, albums[0].picCount);
    EXPECT_TRUE(albums[0].webIds.empty());
    // Carl has no albums and is no friend.
    EXPECT_EQ(kCallFault, client.GetFriendAlbums(m_carl, albums));
    // The refused call leaves the list as the first one filled it.
    EXPECT_EQ(1u, albums.size());

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(
        CallXml("getfriendalbums", Struct(Auth(m_token) + Member("friendid", Int(m_bob)) + Ver())), requests[0].xml);
}

TEST_F(WebFriendMethodsTest, FriendWithoutAlbums)
{
    CWebServiceClient client(true);
    std::vector<WebAlbumInfo> albums;
    // A friend without albums is a success with nothing added, unlike carl above, where the
    // friendship is missing.
    EXPECT_EQ(kCallDone, client.GetFriendAlbums(m_bob, albums));
    EXPECT_TRUE(albums.empty());
    // The last answer has the right shape but its piccount is a text, which is not converted.
    for (const char* answer : {"'albums'", "{'id': 'A1'}", "[{'id': 'A1', 'piccount': '3'}]"}) {
        m_double.AnswerValue("mirelto.client.getfriendalbums", answer);
        EXPECT_EQ(kCallFault, client.GetFriendAlbums(m_bob, albums)) << answer;
    }
}

TEST_F(WebFriendMethodsTest, FriendWebPicturesOnePage)
{
    AddPictures("bob", 4);
    AddPictures("bob", 2, "", 1); // private: not shown to friends
    CWebServiceClient client(true);
    std::vector<WebPictureInfo> pictures;
    std::int32_t total = 0;
    ASSERT_EQ(kCallDone, client.GetFriendWebPictures(m_bob, pictures, total, 2, 3));
    // The two private pictures are missing from the total as well as from the pages.
    EXPECT_EQ(4, total);
    // With 3 to a page, page 2 starts at index 3 and holds just the fourth picture.
    ASSERT_EQ(1u, pictures.size());
    EXPECT_EQ(CString(u"picture number 3"), pictures[0].title);
    EXPECT_EQ(CString(u"jpg"), pictures[0].suffix);
    EXPECT_EQ(CallXml("getfriendwebpics",
                  Struct(Auth(m_token) + Member("friendid", Int(m_bob)) + Member("page", Int(2))
                      + Member("perpage", Int(3)) + Ver())),
        OnlyRequest().xml);
}

TEST_F(WebFriendMethodsTest, FriendAlbumPictures)
{
    const std::string album = AddAlbum("bob", "trip");
    AddPictures("bob", 5, album);
    CWebServiceClient client(true);
    std::vector<WebPictureInfo> pictures;
    std::int32_t total = 0;
    // Page and page size come before the outputs here, while GetFriendWebPictures takes them last.
    // Page 2 with 2 to a page covers the third and fourth of the five pictures; the total still
    // counts all.
    ASSERT_EQ(kCallDone, client.GetFriendAlbumPictures(Utf8ToCString(album), 2, 2, total, pictures));
    EXPECT_EQ(5, total);
    ASSERT_EQ(2u, pictures.size());
    EXPECT_FALSE(pictures[0].webId.IsEmpty());
    EXPECT_NE(0, pictures[0].fsid);
    EXPECT_EQ(CString(u"jpg"), pictures[0].suffix);
    EXPECT_TRUE(pictures[0].title.IsEmpty()) << "the page reader takes no titles";

    // The title reader always asks for the first 300, and cuts the titles.
    pictures.clear();
    ASSERT_EQ(kCallDone, client.GetFriendAlbumPictureTitles(Utf8ToCString(album), pictures));
    ASSERT_EQ(5u, pictures.size());
    EXPECT_EQ(CString(u"picture number 0"), pictures[0].title);
    EXPECT_FALSE(pictures[0].webId.IsEmpty());
    // The two readers fill different members: the page reader gives fsid and suffix but no title,
    // this one the title and no fsid.
    EXPECT_EQ(0, pictures[0].fsid);

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    // Both readers call the same service method, so their requests differ only in page and page
    // size.
    const auto expected = [&](int page, int perPage) {
        return CallXml("getfriendalbumpics",
            Struct(Member("albumid", Str(album)) + Auth(m_token) + Member("page", Int(page))
                + Member("perpage", Int(perPage)) + Ver()));
    };
    EXPECT_EQ(expected(2, 2), requests[0].xml);
    EXPECT_EQ(expected(1, 300), requests[1].xml);
}

TEST_F(WebFriendMethodsTest, FriendAlbumPicturesOfAnotherShape)
{
    struct Case {
        const char* answer;
        int pageResult;
        int titlesResult;
    };
    // The list is required and the count is not: without allcount both succeed. A count that is
    // present must be a number, even for the title reader, which does not hand it to its caller.
    const Case cases[] = {
        {"{'allcount': 1}", kCallFault, kCallFault},
        {"{'allcount': 'x', 'piclist': []}", kCallFault, kCallFault},
        {"{'piclist': [{'webid': 'W1', 'title': 't'}]}", kCallDone, kCallDone},
        {"[{'webid': 'W1'}]", kCallFault, kCallFault},
    };
    CWebServiceClient client(true);
    for (const Case& c : cases) {
        m_double.AnswerValue("mirelto.client.getfriendalbumpics", c.answer);
        std::vector<WebPictureInfo> pictures;
        std::int32_t total = -1;
        EXPECT_EQ(c.pageResult, client.GetFriendAlbumPictures(u"A1", 1, 10, total, pictures)) << c.answer;
        EXPECT_EQ(c.titlesResult, client.GetFriendAlbumPictureTitles(u"A1", pictures)) << c.answer;
    }
}

TEST_F(WebFriendMethodsTest, MessagesToFriends)
{
    // The fixture leaves carl without a friendship; he gets one before he is named as a recipient.
    m_double.Service("make_friends", "{'name': 'ann', 'other': 'carl'}");
    CWebServiceClient client(true);
    FriendMessage message;
    message.subject = u"周末";
    message.content = u"see you";
    // Neither sorted nor freed of duplicates: carl is listed twice and must arrive twice, in this
    // order.
    message.friends = {m_carl, m_bob, m_carl};
    ASSERT_EQ(kCallDone, client.SendFriendMessage(message));
    // The subject's two characters are given as six UTF-8 bytes, both in the stored message and in
    // the request below.
    EXPECT_EQ("[{'from': 'ann', 'to': ['carl', 'bob', 'carl'], 'subject': '\xe5\x91\xa8\xe6\x9c\xab', "
              "'content': 'see you'}]",
        m_double.Service("state", "{'what': 'messages'}"));
    EXPECT_EQ(CallXml("sendfriendmessage",
                  Struct(Auth(m_token) + Member("content", Str("see you"))
                      + Member("friendlist", Array(Int(m_carl) + Int(m_bob) + Int(m_carl)))
                      + Member("subject", Str("\xe5\x91\xa8\xe6\x9c\xab")) + Ver())),
        OnlyRequest().xml);
    EXPECT_TRUE(Shown().empty());
}

// The wrapper checks nothing: an empty subject goes out, and the service's fault is shown directly.
TEST_F(WebFriendMethodsTest, MessageWithoutSubject)
{
    CWebServiceClient client(true);
    FriendMessage message;
    message.content = u"no subject";
    EXPECT_EQ(kCallFault, client.SendFriendMessage(message));
    // The empty subject is sent as an empty string, whereas the empty friend list leaves its
    // member out altogether.
    EXPECT_EQ(CallXml("sendfriendmessage",
                  Struct(Auth(m_token) + Member("content", Str("no subject")) + Member("subject", Str("")) + Ver())),
        OnlyRequest().xml);
    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(1u, shown.size());
    // The recipients are missing too, yet a single message appears, and it is about the subject.
    EXPECT_EQ(CString(u"消息的标题不能为空"), shown[0].text);
    EXPECT_FALSE(shown[0].viaMainWindow);
}

} // namespace
