/*
 * Drives one handler object through the interfaces that the file manager and web pages use, with a
 * recording opener in place of the desktop's. For the file manager, Initialize hands over the
 * selection first, and QueryContextMenu and InvokeCommand then work from it. Page calls go through
 * WebPicSearch and need no selection. The expected addresses begin with the default host, so they
 * rely on the temporary registry holding no host setting, except in the test that writes one.
 */
#include "MltJet.h"

#include "ComTestSupport.h"
#include "RecordingOpener.h"
#include "SearchHost.h"
#include "ShellExecute.h"
#include "ShellExtTestValues.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

// A data object whose data cannot be had.
class CEmptyDataObject : public CComObjectRootEx, public IDataObject {
public:
    using ComMap = ::ComMap<ComMapEntry<IDataObject>>;
    // The object itself is valid and the fetch fails, unlike the case of a null data object.
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
};

class MltJetTest : public testing::Test {
protected:
    MltJetTest()
    {
        EXPECT_EQ(CComObject<CMltJet>::CreateInstance(IID_IShellExtInit, m_init.ReceiveVoid()), S_OK);
        // Both pointers lead to one object, so a selection given through m_init is what m_menu
        // acts on.
        EXPECT_EQ(m_init.QueryInterface(m_menu), S_OK);
    }

    HRESULT Select(const std::vector<CString>& paths)
    {
        CComPtr<IDataObject> data;
        EXPECT_EQ(CreateDropFilesDataObject(paths, data.Receive()), S_OK);
        return m_init->Initialize(nullptr, data, nullptr);
    }

    // The texts of the menu after asking the handler for its items.
    std::vector<std::string> MenuTexts(UINT flags = CMF_NORMAL, HRESULT* result = nullptr)
    {
        // Two items of another owner surround the insert position, so a wrong place or id shows in
        // the texts.
        HMENU menu = CreatePopupMenu();
        InsertMenuW(menu, 0, MF_BYPOSITION, 1, u"Open");
        InsertMenuW(menu, 1, MF_BYPOSITION, 2, u"Delete");
        const HRESULT hr = m_menu->QueryContextMenu(menu, 1, 100, 200, flags);
        if (result)
            *result = hr;
        std::vector<std::string> texts;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char16_t text[64];
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            texts.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + WideToUtf8(text));
        }
        DestroyMenu(menu);
        return texts;
    }

    HRESULT Invoke(const char* verb)
    {
        CMINVOKECOMMANDINFO info;
        info.lpVerb = verb;
        return m_menu->InvokeCommand(&info);
    }

    mlt::test::CTempRegistry m_registry;
    mlt::test::CRecordingOpenerScope m_opener;
    CComPtr<IShellExtInit> m_init;
    CComPtr<IContextMenu> m_menu;
};

TEST(PictureExtensionTest, OnlyTheLastThreeCharactersCount)
{
    // The ending needs no dot, as xjpg shows; jpeg matches by its last three letters peg, tiff
    // fails because iff is not accepted, and pg is too short.
    const struct {
        const char16_t* path;
        bool picture;
    } cases[] = {
        {u"C:\\Pictures\\Trip.JPG", true},
        {u"/home/me/image.jpeg", true},
        {u"/home/me/scan.tiff", false},
        {u"/home/me/notes.js", false},
        {u"/home/me/xjpg", true},
        {u"jpg", true},
        {u"pg", false},
        {u"", false},
        {u"/a/b.Png", true},
        {u"/a/b.tga", true},
        {u"/a/b.EMF", true},
        {u"/a/b.txt", false},
        {u"/a/b.j.g", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(HasPictureExtension(test.path), test.picture) << WideToUtf8(test.path);
}

TEST_F(MltJetTest, APictureGetsTheItemAtTheGivenPlace)
{
    ASSERT_EQ(Select({u"/home/me/Trip.JPG"}), S_OK);
    HRESULT result = E_FAIL;
    EXPECT_EQ(MenuTexts(CMF_NORMAL, &result), (std::vector<std::string>{"1 Open", "100 Mirelto明星搜", "2 Delete"}));
    // The code part is one more than the highest id offset used, here offset 0.
    EXPECT_EQ(result, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));

    // With CMF_DEFAULTONLY the handler adds nothing and reports zero items for the same selection.
    EXPECT_EQ(MenuTexts(CMF_DEFAULTONLY, &result), (std::vector<std::string>{"1 Open", "2 Delete"}));
    EXPECT_EQ(result, S_OK);
}

TEST_F(MltJetTest, NoItemForSeveralFilesOrAnotherKindOfFile)
{
    const std::vector<std::vector<CString>> selections = {
        {u"/a/one.jpg", u"/a/two.jpg"},
        {u"/a/notes.js"},
        {u"/a/scan.tiff"},
        {},
        // A path that does not fit the handler's buffer is not cut down to one that would match.
        {CString(u'x', 300) + u".png"},
    };
    for (const auto& selection : selections) {
        // A good selection comes first, so an old path kept after the second Select would still
        // bring up the item.
        ASSERT_EQ(Select({u"/a/first.jpg"}), S_OK);
        // Initialize accepts these selections too; the refusal shows later, in the menu.
        ASSERT_EQ(Select(selection), S_OK);
        HRESULT result = E_FAIL;
        EXPECT_EQ(MenuTexts(CMF_NORMAL, &result).size(), 2u) << selection.size();
        EXPECT_EQ(result, S_OK);
    }
}

TEST_F(MltJetTest, InitializeNeedsTheFileList)
{
    EXPECT_EQ(m_init->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
    CComPtr<IDataObject> empty;
    ASSERT_EQ(CComObject<CEmptyDataObject>::CreateInstance(IID_IDataObject, empty.ReceiveVoid()), S_OK);
    EXPECT_EQ(m_init->Initialize(nullptr, empty, nullptr), E_INVALIDARG);
}

TEST_F(MltJetTest, TheVerbAndTheHelpTextAreTheItemText)
{
    char16_t wide[32] = {};
    EXPECT_EQ(m_menu->GetCommandString(0, GCS_VERBW, nullptr, reinterpret_cast<char*>(wide), 32), S_OK);
    EXPECT_EQ(CString(wide), CMltJet::kMenuText);
    // Five units are four characters and the terminator; without it the longer text from the call
    // before would show through.
    EXPECT_EQ(m_menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, reinterpret_cast<char*>(wide), 5), S_OK);
    EXPECT_EQ(CString(wide), u"Mire");

    char narrow[32] = {};
    EXPECT_EQ(m_menu->GetCommandString(0, GCS_HELPTEXTA, nullptr, narrow, 32), S_OK);
    EXPECT_EQ(std::string(narrow), "Mirelto明星搜");
    // Cut between characters, never inside one: "明" takes three bytes.
    EXPECT_EQ(m_menu->GetCommandString(0, GCS_HELPTEXTA, nullptr, narrow, 10), S_OK);
    // Ten bytes less the terminator are nine: seven for Mirelto, and two that cannot hold the next
    // character.
    EXPECT_EQ(std::string(narrow), "Mirelto");

    for (const UINT type : {GCS_VERBA, GCS_VALIDATEA})
        EXPECT_EQ(m_menu->GetCommandString(0, type, nullptr, narrow, 32), E_INVALIDARG) << type;
    EXPECT_EQ(m_menu->GetCommandString(1, GCS_VERBW, nullptr, narrow, 32), E_INVALIDARG);
}

TEST_F(MltJetTest, ChoosingTheItemOpensTheSearchForThePicture)
{
    ASSERT_EQ(Select({u"C:\\a b\\c.jpg"}), S_OK);
    EXPECT_EQ(Invoke(MAKEINTRESOURCEA(0)), S_OK);
    // The colon and the blank pass unchanged, and refer stays empty because a local file has no
    // page.
    EXPECT_EQ(m_opener.Opened(), (std::vector<std::string>{kSearchPrefix + "C:%5Ca b%5Cc.jpg&refer="}));
}

TEST_F(MltJetTest, AnyOtherVerbOpensNothing)
{
    ASSERT_EQ(Select({u"/a/b.jpg"}), S_OK);
    EXPECT_EQ(Invoke("open"), E_INVALIDARG);
    EXPECT_EQ(Invoke(MAKEINTRESOURCEA(1)), E_INVALIDARG);
    EXPECT_EQ(m_menu->InvokeCommand(nullptr), E_INVALIDARG);
    EXPECT_TRUE(m_opener.Opened().empty());
}

TEST_F(MltJetTest, PagesSearchWithTheirAddressAndThePicturesSource)
{
    CComPtr<IMltJet> jet;
    ASSERT_EQ(m_init.QueryInterface(jet), S_OK);
    // The page's address is the first argument but comes last in the search address, after the
    // picture's source.
    EXPECT_EQ(jet->WebPicSearch(CComBSTR(u"http://pages.test/p?q=1"), CComBSTR(u"/\u00E9\u4E2D.jpg")), S_OK);
    // Null texts count as empty, and both parts of the address remain.
    EXPECT_EQ(jet->WebPicSearch(nullptr, nullptr), S_OK);
    EXPECT_EQ(m_opener.Opened(),
        (std::vector<std::string>{
            kSearchPrefix + "%2F%C3%A9%E4%B8%AD.jpg&refer=http:%2F%2Fpages.test%2Fp?q%3D1",
            kSearchPrefix + "&refer=",
        }));
}

TEST_F(MltJetTest, ScriptsReachWebPicSearchByName)
{
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(m_init.QueryInterface(dispatch), S_OK);
    // The lower-case spelling shows that the lookup ignores case.
    const char16_t* names[] = {u"webpicsearch"};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    // Invoke takes its arguments last first, so the picture's source precedes the page's address.
    CComVariant args[2] = {CComVariant(u"x.jpg"), CComVariant(u"http://pages.test/")};
    DISPPARAMS params{args, nullptr, 2, 0};
    ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(m_opener.Opened(), (std::vector<std::string>{kSearchPrefix + "x.jpg&refer=http:%2F%2Fpages.test%2F"}));
}

TEST_F(MltJetTest, TheSearchHostIsASetting)
{
    CRegKey settings;
    ASSERT_EQ(settings.Create(HKEY_CURRENT_USER, kSearchSettingsKey), ERROR_SUCCESS);
    // The slash at the end has to go, or the address would hold two before getresult.mlt.
    ASSERT_EQ(settings.SetStringValue(kSearchHostValue, u"https://pictures.example.test/"), ERROR_SUCCESS);
    CComPtr<IMltJet> jet;
    ASSERT_EQ(m_init.QueryInterface(jet), S_OK);
    // The object existed before the setting was written, so the host must be read at the call.
    jet->WebPicSearch(nullptr, CComBSTR(u"a.png"));
    EXPECT_EQ(m_opener.Opened(),
        (std::vector<std::string>{"https://pictures.example.test/getresult.mlt?action=show&imgurl=a.png&refer="}));
}

TEST_F(MltJetTest, AnAddressTooLongForItsBufferIsNotOpened)
{
    CComPtr<IMltJet> jet;
    ASSERT_EQ(m_init.QueryInterface(jet), S_OK);
    // 1023 units fit with the terminator.
    const int fixed = static_cast<int>(kSearchPrefix.size() + std::string("&refer=").size());
    // The first address comes to 1023 units and the second to 1024, which leaves no room for the
    // terminator.
    jet->WebPicSearch(nullptr, CComBSTR(std::u16string(static_cast<size_t>(1023 - fixed), u'a')));
    jet->WebPicSearch(nullptr, CComBSTR(std::u16string(static_cast<size_t>(1024 - fixed), u'a')));
    ASSERT_EQ(m_opener.Opened().size(), 1u);
    EXPECT_EQ(m_opener.Opened()[0].size(), 1023u);
}

} // namespace
