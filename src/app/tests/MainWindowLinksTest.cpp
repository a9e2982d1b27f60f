// The main window's links to the left panel, against the service double: they answer the catalogue and the face
// windows whether the user is signed in as the panel reports it, a page of recognised faces confirmed in the
// naming dialog reaches the service through the panel's face data job, and so does a person deleted while
// signed in, never one deleted while signed out.

#include "ServiceFrameFixture.h"

#include "CatalogWindows.h"
#include "FaceNamingDlg.h"
#include "MainWindowLinks.h"
#include "ProgramCommandIds.h"
#include "SignInState.h"
#include "WebServiceClient.h"

#include <regex>
#include <span>

namespace {

constexpr char kUser[] = "ann";

class SignedInLinks : public ServiceFrameFixture {
public:
    void SetUp() override
    {
        ServiceFrameFixture::SetUp();
        s_double->Service("add_account", std::string("{'name': '") + kUser + "', 'password': 'pw'}");
        g_authString = Unquote(s_double->Service("sign_in", std::string("{'name': '") + kUser + "'}"));
        Open();
        LogMessageBoxes();
        MainWindowLinks().Install(m_frame);
    }
    void TearDown() override
    {
        MainWindowLinks().Install(nullptr);
        ServiceFrameFixture::TearDown();
        g_authString.clear();
    }

    // As the login panel signs in: the transfers start on its worker, then the panel shows the signed-in pages.
    void SignIn()
    {
        m_frame->m_leftPanel.StartFaceSync();
        m_frame->m_leftPanel.SetSignedIn(true);
    }

    // A face of the account on the service, trained as the person: its vector id and the person's web id.
    static std::pair<CString, int> NamedVectorOnService(const CString& person, const std::string& features)
    {
        CWebServiceClient client(true);
        FaceVectorItem face;
        face.gid = 2;
        face.x1 = face.y1 = 100;
        face.x2 = face.y2 = 900;
        face.features.assign(features.begin(), features.end());
        std::vector<FaceVectorIdRecord> ids;
        EXPECT_EQ(kCallDone, client.UploadFaceVectors({face}, ids));
        std::vector<PersonIdRecord> persons;
        EXPECT_EQ(kCallDone, client.TrainFaceVectors({{ids.at(0).vectorId, person}}, persons));
        return {ids.at(0).vectorId, persons.at(0).personId};
    }

    // The catalogue's person of that name, with the service's web id.
    static PersonRecord PersonWithWebId(const CString& name, int webId)
    {
        PersonRecord person{0, name, CString(), 0};
        EXPECT_EQ(CPictureCatalog::kNodeAdded, g_mainCatalog->AddPerson(person));
        EXPECT_EQ(0, g_mainCatalog->SetPersonWebId({{webId, name}}));
        return person;
    }

    // The parameters of every call of the method the double took, in order.
    static std::vector<std::string> CallsOf(const std::string& method)
    {
        std::vector<std::string> calls;
        for (const mlt::test::CServiceRequest& request : s_double->Requests()) {
            if (request.method == "mirelto.client." + method)
                calls.push_back(request.params);
        }
        return calls;
    }

    static std::string Unquote(const std::string& literal) { return literal.substr(1, literal.size() - 2); }
};

TEST_F(SignedInLinks, TheyAnswerWhetherTheLeftPanelIsSignedIn)
{
    ICatalogMainWindow* links = GetCatalogMainWindow();
    ASSERT_NE(nullptr, links);
    EXPECT_FALSE(links->IsLoggedIn());
    SignIn();
    EXPECT_TRUE(links->IsLoggedIn());
    m_frame->m_leftPanel.SetSignedIn(false);
    EXPECT_FALSE(links->IsLoggedIn());

    m_frame->m_leftPanel.SetSignedIn(true);
    MainWindowLinks().Install(nullptr);
    EXPECT_EQ(nullptr, GetCatalogMainWindow());
    MainWindowLinks().Install(m_frame);
    EXPECT_TRUE(links->IsLoggedIn()) << "installed over a signed-in panel";
}

// The person's faces stay here, unnamed, either way; only a deletion made while signed in reaches the service.
TEST_F(SignedInLinks, APersonDeletedWhileSignedInIsForgottenByTheService)
{
    const int bobOnService = NamedVectorOnService(u"Bob", "bob").second;
    const int annOnService = NamedVectorOnService(u"Ann", "ann").second;
    const PersonRecord bob = PersonWithWebId(u"Bob", bobOnService);
    const PersonRecord ann = PersonWithWebId(u"Ann", annOnService);

    EXPECT_EQ(1, g_mainCatalog->DeletePerson(bob));
    SignIn();
    EXPECT_EQ(1, g_mainCatalog->DeletePerson(ann));

    // The double records a call as it arrives, before it carries it out: wait for what the call did.
    const auto personsOnService = [] { return s_double->Service("state", "{'what': 'person_names'}"); };
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return personsOnService().find("'Ann'") == std::string::npos; }, kPatience))
        << "the deletion to reach the service";
    const std::vector<std::string> deletions = CallsOf("deletefacename");
    ASSERT_EQ(1u, deletions.size()) << "Bob was deleted while signed out";
    EXPECT_NE(std::string::npos, deletions[0].find("'id': " + std::to_string(annOnService))) << deletions[0];
    const std::string persons = personsOnService();
    EXPECT_NE(std::string::npos, persons.find("'Bob'")) << persons;
}

// The naming dialog reaches the left panel's face data job through the window the links installed: the page of
// recognised faces the user confirms is confirmed on the service, and the catalogue records that it was.
TEST_F(SignedInLinks, AConfirmedPageOfRecognisedFacesReachesTheService)
{
    const auto [vectorId, annOnService] = NamedVectorOnService(u"Ann", "ann");
    const CString folder = MakeFolder(u"party", {u"guest.jpg"});
    ASSERT_TRUE(ShowFolder(folder));
    const int pictureId = CataloguedNames(folder).at(0).first;
    const std::string bytes = "face";
    const std::span<const BYTE> data(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    const std::vector<FaceToStore> stored{FaceToStore{RECT{1, 1, 5, 5}, data, data}};
    ASSERT_EQ(1, g_mainCatalog->StoreFaces(pictureId, stored));
    const int faceId = g_mainCatalog->TableInt(u"select ID from PIC_PER_RELATION where PIC_ID = ?", {pictureId});
    const PersonRecord ann = PersonWithWebId(u"Ann", annOnService);
    ASSERT_EQ(0, g_mainCatalog->SetFaceVectorId({{faceId, vectorId}}));
    g_mainCatalog->Execute(u"update PIC_PER_RELATION set PER_ID = ? where ID = ?", {ann.personId, faceId});
    g_mainCatalog->Execute(u"update TRAIN_INFO set V_STATUS = 5 where ID = ?", {faceId});
    SignIn();

    {
        const mlt::test::CDialogAnswer confirm = mlt::test::ClickOnce(CFaceNamingDlg::kConfirmPageId);
        m_frame->SendMessage(WM_COMMAND, command_ids::kGetRecognitionResultsCommand, 0);
        EXPECT_NE(nullptr, confirm.Dialog()) << "the naming dialog opened and took the click";
    }

    const std::string vector = WideToUtf8(vectorId);
    ASSERT_TRUE(mlt::test::PumpUntil(
        [&] {
            return WideToUtf8(
                       g_mainCatalog->TableText(u"select V_ID || ' ' || V_ACT || ' ' || V_STATUS from TRAIN_INFO"))
                == vector + " 0 3";
        },
        kPatience))
        << "the confirmation to be recorded once the service took it";
    const std::vector<std::string> confirmations = CallsOf("confirmrecog");
    ASSERT_EQ(1u, confirmations.size());
    EXPECT_TRUE(std::regex_search(confirmations[0], std::regex("'check': True, 'vid': '" + vector + "'")))
        << confirmations[0];
    EXPECT_TRUE(LoggedMessages().empty());
}

} // namespace
