/*
 * Checks how a picture is fetched, cached and searched for faces. The scale rules are tested
 * alone, then CFacePicture from load to detection, on files made on the spot or served by a local
 * test server, and its faces are compared with those CPictureFile finds. The UrlCacheTest cases
 * call CUrlCache directly, with small limits on bytes and time. The fixtures keep files and cache
 * in temporary folders of their own, so that a copy cached by one test does not answer another.
 */
#include "FacePicture.h"
#include "FaceDetector.h"
#include "FaceTestPictures.h"
#include "FileSystem.h"
#include "PortraitCanvas.h"
#include "TestFaceModel.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ostream>
#include <sys/stat.h>
#include <thread>

namespace {

using mlt::test::CTempFolder;
using mlt::test::kJpegType;

const CString kModelFolder = Utf8ToCString(MLT_FACE_MODEL_DIR);

// Makes a search result without a search: square faces that share the corner (100, 100) and differ
// in width alone. A width of 40 gives the box 100 to 140.
FaceDetectResult FacesOfWidths(const std::vector<int>& widths)
{
    FaceDetectResult result;
    // The count is a field of its own and has to agree with the number of boxes added below.
    result.count = static_cast<int>(widths.size());
    for (const int width : widths)
        result.faces.push_back(FaceBox{100, 100, 100 + width, 100 + width});
    return result;
}

TEST(FaceSearchPasses, WideCrowdedPicturesWithSmallFacesAreSearchedASecondTimeLarger)
{
    // The rows vary width, number of faces and face widths. At 2400, four faces of 40 or five of
    // 50 call for no second pass, while five from 40 to 90 do; at 1300, even six of 40 do not, the
    // first scale being 0.985 already. The second factors fit a width of 1800: 1800 / 2400 is
    // 0.75, and 1600 is not enlarged.
    const struct {
        int width;
        std::vector<int> faceWidths;
        float firstFactor;
        bool secondPass;
        float secondFactor;
    } cases[] = {
        {1280, {40, 40, 40, 40, 40, 40}, 1.0f, false, 0},
        {1300, {40, 40, 40, 40, 40, 40}, 1280.0f / 1300, false, 0},
        {1600, {60, 40, 70, 80, 90}, 0.8f, true, 1.0f},
        {2400, {60, 40, 70, 80, 90}, 1280.0f / 2400, true, 0.75f},
        {2400, {40, 40, 40, 40}, 1280.0f / 2400, false, 0},
        {2400, {50, 50, 50, 50, 50}, 1280.0f / 2400, false, 0},
    };
    for (const auto& c : cases) {
        const CPictureFile::FaceSearchScale first
            = CPictureFile::FaceSearchSize(c.width, 1000, CPictureFile::kFirstFaceSearchWidth);
        EXPECT_FLOAT_EQ(first.factor, c.firstFactor) << c.width;
        // The decision takes the factor of the first pass, so that size has to be worked out
        // before it.
        EXPECT_EQ(CPictureFile::NeedsSecondFaceSearchPass(FacesOfWidths(c.faceWidths), first.factor), c.secondPass)
            << c.width << " with " << c.faceWidths.size() << " faces";
        // The second factor is compared just where a second pass is due; the 0 in the other rows
        // is a filler.
        if (c.secondPass) {
            EXPECT_FLOAT_EQ(CPictureFile::FaceSearchSize(c.width, 1000, CPictureFile::kSecondFaceSearchWidth).factor,
                c.secondFactor);
        }
    }
}

// Gives each test a picture object with the real model, an empty cache folder and a folder for its
// picture files.
class FacePictureTest : public testing::Test {
protected:
    CString Write(const char16_t* name, const std::string& bytes)
    {
        CString path = m_folder.File(name);
        mlt::test::WriteFileBytes(path, bytes);
        return path;
    }

    // The folders are declared before the picture: its initialiser reads the path of the cache
    // folder, and members are destroyed in reverse, so the folders outlast it.
    CTempFolder m_folder;
    CTempFolder m_cacheFolder;
    // The service, and with it the test's picture server, is on this machine.
    CFacePicture m_picture{kModelFolder, CUrlCache(m_cacheFolder.Path()), "127.0.0.1"};
    // The stop flag DetectFaces asks for. No test sets it, so the searches run to their end.
    std::atomic<bool> m_noStop{false};
};

TEST_F(FacePictureTest, APortraitGivesOneFaceWithCropAndRecordAndItsBoxInPicturePixels)
{
    ASSERT_TRUE(m_picture.IsModelLoaded());
    // 1600 pixels wide: found at 1280 and brought back to the picture's pixels.
    const CString path = Write(
        u"wide.jpg", mlt::test::JpegBytes(faces_test::PortraitCanvas(1600, 900, {{"astronaut.png", 600, 200, 400}})));
    // A load answers 1 when the picture is held and 0 when it failed. Detection is a separate step
    // that works on the picture held.
    ASSERT_EQ(m_picture.LoadPictureFile(path), 1);
    EXPECT_EQ(m_picture.GetWidth(), 1600u);
    m_picture.DetectFaces(m_noStop);
    ASSERT_EQ(m_picture.GetFaceCount(), 1);
    // The astronaut's face lies at about (54, 44) to (155, 145) of the 208-pixel photograph.
    const RECT box = m_picture.GetFaceBoxes()[0];
    // The photograph is drawn 400 pixels wide, so its points grow by 400 / 208, about 1.92. The
    // left edge is expected near 600 + 54 * 1.92 = 704. A box left at the search scale of 0.8
    // would begin near 563, far outside the tolerance of 40.
    const double scale = 400.0 / 208;
    EXPECT_NEAR(box.left, 600 + 54 * scale, 40);
    EXPECT_NEAR(box.top, 200 + 44 * scale, 40);
    EXPECT_NEAR(box.right, 600 + 155 * scale, 40);
    EXPECT_NEAR(box.bottom, 200 + 145 * scale, 40);
    const FaceCropSlot& crop = m_picture.GetCropSlots()[0];
    // Stops the test on a crop too short for the two bytes compared next.
    ASSERT_GT(crop.length, 2);
    EXPECT_EQ(std::memcmp(crop.data, "\xFF\xD8", 2), 0) << "a JPEG file";
    EXPECT_EQ(m_picture.GetFeatureSlots()[0].length, kFeatureRecordLength);
    // Points are given in ten-thousandths of the picture's width and height: 800 of 1600 and 450
    // of 900 are both one half, hence 5000.
    EXPECT_EQ(m_picture.FormatPointPermyriad(800, 450), u"5000,5000");

    m_picture.ClearFaces();
    EXPECT_EQ(m_picture.GetFaceCount(), 0);
    // Without faces the box pointer is null, so a caller has to go by the count before it reads a
    // box.
    EXPECT_EQ(m_picture.GetFaceBoxes(), nullptr);
}

TEST_F(FacePictureTest, PicturesThatCannotBeSearchedHaveNoFaces)
{
    // A picture with no face, and one the library cannot read as a picture.
    ASSERT_EQ(
        m_picture.LoadPictureFile(Write(u"empty.jpg", mlt::test::JpegBytes(faces_test::PortraitCanvas(300, 200, {})))),
        1);
    // The load succeeds here, so the count of 0 comes from the search itself.
    m_picture.DetectFaces(m_noStop);
    EXPECT_EQ(m_picture.GetFaceCount(), 0);
    EXPECT_EQ(m_picture.LoadPictureFile(Write(u"text.jpg", "not a picture")), 0);
    // Detection may be called after a failed load and then simply finds nothing.
    m_picture.DetectFaces(m_noStop);
    EXPECT_EQ(m_picture.GetFaceCount(), 0);

    // Without the model files nothing is ever found.
    CFacePicture withoutModel(m_folder.Path(), CUrlCache(m_cacheFolder.Path()), "127.0.0.1");
    // The folder given as the model folder holds only this test's pictures. The picture still
    // loads, so the missing model shows in IsModelLoaded and in the count, not in the load.
    EXPECT_FALSE(withoutModel.IsModelLoaded());
    ASSERT_EQ(withoutModel.LoadPictureFile(Write(u"portrait.jpg", mlt::test::AstronautJpeg())), 1);
    withoutModel.DetectFaces(m_noStop);
    EXPECT_EQ(withoutModel.GetFaceCount(), 0);
}

TEST_F(FacePictureTest, APictureIsLoadedOnceAndAFailedLoadLetsItGo)
{
    const CString a = Write(u"a.jpg", mlt::test::JpegBytes(faces_test::PortraitCanvas(300, 200, {})));
    ASSERT_EQ(m_picture.LoadPictureFile(a), 1);
    // Still held: the second load reads nothing.
    mlt::test::WriteFileBytes(a, mlt::test::JpegBytes(faces_test::PortraitCanvas(320, 240, {})));
    // The file is now 320 pixels wide, yet the width stays 300: a path that is already held is not
    // read again, even if its file has changed.
    EXPECT_EQ(m_picture.LoadPictureFile(a), 1);
    EXPECT_EQ(m_picture.GetWidth(), 300u);
    // B fails and releases A, which is then loaded anew.
    EXPECT_EQ(m_picture.LoadPictureFile(m_folder.File(u"missing.jpg")), 0);
    // The width of 320 proves a fresh read. Had the failed load kept the first picture, the answer
    // would still be 300.
    EXPECT_EQ(m_picture.LoadPictureFile(a), 1);
    EXPECT_EQ(m_picture.GetWidth(), 320u);
}

TEST_F(FacePictureTest, OnlyWebAddressesAreFetchedAndTheCacheAnswersTheSecondTime)
{
    // The file exists and is a proper picture, so the refusals below come from the form of the
    // address and not from a missing file.
    const CString local = Write(u"local.jpg", mlt::test::AstronautJpeg());
    for (const std::string& address : {WideToUtf8(local), "file://" + WideToUtf8(local), std::string("ftp://x/a.jpg")})
        EXPECT_EQ(m_picture.LoadPicture(Utf8ToCString(address)), 0) << address;

    mlt::test::CServiceDouble& server = mlt::test::FreshPictureServer();
    server.ServeFile("/face.jpg", 200, mlt::test::AstronautJpeg(), kJpegType);
    const CString address = Utf8ToCString(server.FileAddress("/face.jpg"));
    ASSERT_EQ(m_picture.LoadPicture(address), 1);
    // A second cache object on the same folder names the same file, so the name follows from
    // folder and address and not from anything the first object remembers.
    EXPECT_EQ(m_picture.GetPicturePath(), CUrlCache(m_cacheFolder.Path()).FileFor(WideToUtf8(address)));
    CFacePicture another(kModelFolder, CUrlCache(m_cacheFolder.Path()), "127.0.0.1");
    ASSERT_EQ(another.LoadPicture(address), 1);
    // Two picture objects loaded the address, but the server saw one request: the second load was
    // answered from the shared folder.
    EXPECT_EQ(server.FileRequests(), std::vector<std::string>{"/face.jpg"});
}

TEST_F(FacePictureTest, APageCannotHaveTheMachineOrItsNetworkFetchedButTheServiceHost)
{
    mlt::test::CServiceDouble& server = mlt::test::FreshPictureServer();
    server.ServeFile("/face.jpg", 200, mlt::test::AstronautJpeg(), kJpegType);
    const std::string port = std::to_string(server.Port());
    // With the service elsewhere, the same server is out of reach under any name of this machine.
    CFacePicture elsewhere(kModelFolder, CUrlCache(m_cacheFolder.Path()), "rpc.example.com");
    for (const char* host : {"127.0.0.1", "localhost", "127.9.9.9", "0.0.0.0"}) {
        const std::string address = "http://" + std::string(host) + ":" + port + "/face.jpg";
        EXPECT_EQ(elsewhere.LoadPicture(Utf8ToCString(address)), 0) << address;
    }
    // The loads must fail before a request goes out; a refusal after the fetch would already have
    // touched the server.
    EXPECT_TRUE(server.FileRequests().empty());
    // The service's own host may be there, as the tests' doubles are.
    CFacePicture here(kModelFolder, CUrlCache(m_cacheFolder.Path()), "LOCALHOST");
    // The service host was given as LOCALHOST and the address says localhost, so the match has to
    // ignore case.
    EXPECT_EQ(here.LoadPicture(Utf8ToCString("http://localhost:" + port + "/face.jpg")), 1);
}

// One face as a search leaves it: its box, and whether it has both a crop and a record.
struct FoundFace {
    RECT box;
    bool complete;

    // Boxes must agree to the pixel; there is no tolerance, since both searches are expected to do
    // the same arithmetic.
    bool operator==(const FoundFace& other) const
    {
        return box.left == other.box.left && box.top == other.box.top && box.right == other.box.right
            && box.bottom == other.box.bottom && complete == other.complete;
    }
};

// Joins the parallel arrays of a search into one list, entry i of each belonging to face i. With a
// count of 0 no pointer is read, so null arrays are fine then.
std::vector<FoundFace> FoundFaces(
    int count, const RECT* boxes, const FaceFeatureSlot* features, const FaceCropSlot* crops)
{
    std::vector<FoundFace> faces;
    for (int i = 0; i < count; ++i)
        faces.push_back({boxes[i], features[i].length > 0 && crops[i].length > 0});
    return faces;
}

// Lets a failed comparison print the boxes in readable form. It stands in the namespace of
// FoundFace, where GoogleTest finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const FoundFace& face)
{
    return out << "(" << face.box.left << "," << face.box.top << ")-(" << face.box.right << "," << face.box.bottom
               << (face.complete ? ") complete" : ")");
}

TEST_F(FacePictureTest, APictureGivesTheSameFacesHereAsInTheCatalogue)
{
    // The program's model, as start-up loads it, for the catalogue's face search.
    faces_test::LoadFaceModel();
    const CString pictures[] = {
        Write(u"astronaut.jpg", mlt::test::AstronautJpeg()),
        Write(u"officer.jpg", mlt::test::JpegBytes(faces_test::PortraitCanvas(500, 500, {{"officer.png", 0, 0, 500}}))),
        Write(u"both.jpg",
            mlt::test::JpegBytes(faces_test::PortraitCanvas(
                1600, 700, {{"astronaut.png", 50, 100, 500}, {"officer.png", 900, 50, 600}}))),
    };
    // One catalogue object and one m_picture serve all three pictures, so faces left over from the
    // picture before would show up as a difference too.
    CPictureFile catalogue(TRUE);
    for (const CString& path : pictures) {
        ASSERT_TRUE(catalogue.SearchFaces(1, path, FALSE));
        ASSERT_EQ(m_picture.LoadPictureFile(path), 1);
        m_picture.DetectFaces(m_noStop);
        const std::vector<FoundFace> here = FoundFaces(
            m_picture.GetFaceCount(), m_picture.GetFaceBoxes(), m_picture.GetFeatureSlots(), m_picture.GetCropSlots());
        // Two empty lists would be equal, so the comparison below means something only if faces
        // were found.
        EXPECT_FALSE(here.empty()) << WideToUtf8(path);
        EXPECT_EQ(here,
            FoundFaces(catalogue.GetFaceCount(), catalogue.GetFaceBoxes(), catalogue.GetFeatureSlots(),
                catalogue.GetCropSlots()))
            << WideToUtf8(path);
    }
}

// Runs CUrlCache by itself against the local picture server, with a fresh folder for each test.
class UrlCacheTest : public testing::Test {
protected:
    // Starts from the limits CFacePicture uses, with the local server's host as the service host
    // so that it may be reached, and then tightens them: 1000 bytes and 400 milliseconds make the
    // size and time cases quick.
    static UrlDownloadLimits Limits()
    {
        UrlDownloadLimits limits = CFacePicture::DownloadLimits("127.0.0.1");
        limits.maxBytes = 1000;
        limits.totalMilliseconds = 400;
        return limits;
    }

    // Lists every file in the cache folder, whatever its name, so that a leftover partial download
    // is counted as well.
    std::vector<CString> CacheFiles() const
    {
        std::vector<CString> files;
        CFileFind find;
        for (bool more = find.FindFile(m_folder.Path()); more;) {
            // The step comes before the name is read: FindNextFile makes the next entry current
            // and tells whether more follow, so the last entry is still handled when it answers
            // false.
            more = find.FindNextFile();
            if (!find.IsDots())
                files.push_back(find.GetFileName());
        }
        return files;
    }

    CTempFolder m_folder;
    CUrlCache m_cache{m_folder.Path()};
    mlt::test::CServiceDouble& m_server = mlt::test::FreshPictureServer();
};

TEST_F(UrlCacheTest, DownloadsThatBreakTheRulesLeaveNothing)
{
    const std::string small(500, 'p');
    // Each row breaks one rule and is otherwise acceptable. The large body is one byte over the
    // limit of 1000; the slow one sends 500 bytes in portions of 50, too slowly for 400
    // milliseconds; the redirect and the 404 carry an image type, so only their status can refuse
    // them.
    const struct {
        const char* path;
        int status;
        std::string headers;
        std::string body;
        std::size_t bytesPerTick;
    } cases[] = {
        {"/large.jpg", 200, kJpegType, std::string(1001, 'p'), 0},
        {"/slow.jpg", 200, kJpegType, small, 50},
        {"/page.jpg", 200, "Content-Type: text/html\r\n", small, 0},
        {"/untyped.jpg", 200, "", small, 0},
        {"/moved.jpg", 302, "Location: /elsewhere.jpg\r\nContent-Type: image/jpeg\r\n", small, 0},
        {"/missing.jpg", 404, kJpegType, small, 0},
    };
    for (const auto& c : cases) {
        m_server.ServeFile(c.path, c.status, c.body, c.headers, c.bytesPerTick);
        EXPECT_FALSE(m_cache.DownloadToCacheFile(m_server.FileAddress(c.path), Limits())) << c.path;
        // A refused download must not be found afterwards either, or the next load would take it
        // from the cache.
        EXPECT_FALSE(m_cache.Lookup(m_server.FileAddress(c.path))) << c.path;
    }
    // Secure and other addresses are not fetched by this client.
    EXPECT_FALSE(m_cache.DownloadToCacheFile("https://127.0.0.1/a.jpg", Limits()));
    EXPECT_FALSE(m_cache.DownloadToCacheFile("file:///etc/passwd", Limits()));
    // Looks at the folder itself, since Lookup would not notice a partial file under another name.
    EXPECT_TRUE(CacheFiles().empty());
    const std::vector<std::string> requested = m_server.FileRequests();
    EXPECT_EQ(std::count(requested.begin(), requested.end(), "/elsewhere.jpg"), 0) << "a redirect is not followed";
}

TEST_F(UrlCacheTest, AGoodDownloadReplacesTheCopyAndNamesStayInTheFolder)
{
    const std::string address = m_server.FileAddress("/dir/picture.JPG?size=2");
    m_server.ServeFile("/dir/picture.JPG?size=2", 200, "first", kJpegType);
    // The name is known before there is a file; both downloads below must land on it.
    const CString file = m_cache.FileFor(address);
    ASSERT_TRUE(m_cache.DownloadToCacheFile(address, Limits()));
    EXPECT_EQ(m_cache.Lookup(address)->Path(), file);
    EXPECT_EQ(mlt::test::ReadFileBytes(file), "first");
    m_server.ServeFile("/dir/picture.JPG?size=2", 200, "second", kJpegType);
    EXPECT_EQ(m_cache.DownloadToCacheFile(address, Limits())->Path(), file);
    EXPECT_EQ(mlt::test::ReadFileBytes(file), "second");
    // A failed download keeps the copy there was.
    m_server.ServeFile("/dir/picture.JPG?size=2", 500, "", kJpegType);
    EXPECT_FALSE(m_cache.DownloadToCacheFile(address, Limits()));
    EXPECT_EQ(mlt::test::ReadFileBytes(file), "second");
    // The replaced copy and the failed download have left no second file behind.
    EXPECT_EQ(CacheFiles().size(), 1u);

    // Addresses that try to leave the folder or carry an odd ending: parent steps, plain and
    // percent-encoded, a dot in a folder name, a long extension and one with a sign in it.
    for (const char* url : {"http://h/../../../etc/passwd", "http://h/a/..%2F..%2Fx.jpg", "http://h/a.j/pg/",
             "http://h/a.toolongext", "http://h/x.jp$"}) {
        const std::string name = WideToUtf8(PathFileName(m_cache.FileFor(url)));
        EXPECT_EQ(PathFolder(m_cache.FileFor(url)), m_folder.Path()) << url;
        // A name longer than 32 characters must have its first character other than a hex digit at
        // position 32, where the extension's dot belongs. A shorter one must be hex digits
        // throughout.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), name.size() > 32 ? 32u : std::string::npos) << url;
        // Behind the dot only hex digits and the letters g, j and p may follow, which admits jpg
        // but no separator, percent sign or second dot. A name without an extension has nothing
        // there and passes.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdefgjp", 33), std::string::npos) << url;
    }
    // The fragment is not part of the extension, and capitals become small letters.
    EXPECT_EQ(PathFileName(m_cache.FileFor("http://h/a.JPEG#x")).Right(5), u".jpeg");
}

TEST_F(UrlCacheTest, CachesOfOneFolderKeepToItsSizeTogether)
{
    // As the program and the face search library do, each with a cache object of its own.
    const CUrlCache caches[] = {CUrlCache(m_folder.Path(), 1000), CUrlCache(m_folder.Path(), 1000)};
    const auto cachedBytes = [this] {
        std::int64_t total = 0;
        for (const CString& name : CacheFiles())
            total += GetFileSize(PathJoin(m_folder.Path(), name));
        return total;
    };
    // Files of 400 bytes under a limit of 1000 leave room for two, so each download from the third
    // on has to remove one, often one that the other cache object wrote.
    for (int index = 0; index < 6; ++index) {
        const std::string path = "/" + std::to_string(index) + ".jpg";
        m_server.ServeFile(path, 200, std::string(400, 'p'), kJpegType);
        ASSERT_TRUE(caches[index % 2].DownloadToCacheFile(m_server.FileAddress(path), Limits()));
        EXPECT_LE(cachedBytes(), 1000) << path;
    }
    // A copy taken away behind the caches' backs only makes room.
    ASSERT_TRUE(DeleteFile(caches[0].FileFor(m_server.FileAddress("/5.jpg"))));
    ASSERT_TRUE(caches[1].DownloadToCacheFile(m_server.FileAddress("/0.jpg"), Limits()));
    // Files 4 and 5 were left, 5 was deleted, and 0 joins 4: 400 + 400. A cache that still counted
    // the deleted file would have removed 4 as well and ended at 400.
    EXPECT_EQ(800, cachedBytes());
}

TEST_F(UrlCacheTest, TheCacheKeepsToItsSizeLettingTheLeastRecentlyUsedGoButNoneInUse)
{
    // With 400 bytes a file, two fit into 1000 and a third pushes one out.
    CUrlCache cache(m_folder.Path(), 1000);
    for (const char* path : {"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg", "/e.jpg"})
        m_server.ServeFile(path, 200, std::string(400, 'p'), kJpegType);
    const auto address = [this](const char* path) { return m_server.FileAddress(path); };
    // Looked at without being used.
    const auto cached = [&](const char* path) { return IsRegularFile(cache.FileFor(address(path))); };
    // File times move in steps of a few milliseconds: each use is a step after the one before.
    const auto use = [&](const char* path) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return cache.Lookup(address(path));
    };
    const auto download = [&](const char* path) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return cache.DownloadToCacheFile(address(path), Limits());
    };

    // The handle a download returns dies with its statement, so a file is not kept in use by
    // having been downloaded.
    ASSERT_TRUE(download("/a.jpg"));
    ASSERT_TRUE(download("/b.jpg"));
    // Using a makes b the least recently used, which goes to make room for c.
    ASSERT_TRUE(use("/a.jpg"));
    ASSERT_TRUE(download("/c.jpg"));
    EXPECT_TRUE(cached("/a.jpg"));
    EXPECT_FALSE(cached("/b.jpg"));
    EXPECT_TRUE(cached("/c.jpg"));

    // a is the least recently used but in use: c goes in its place.
    {
        // As long as this handle lives, its file may not be removed, however old its last use is.
        const std::optional<CCachedFile> inUse = use("/a.jpg");
        ASSERT_TRUE(inUse);
        ASSERT_TRUE(use("/c.jpg"));
        ASSERT_TRUE(download("/d.jpg"));
        EXPECT_TRUE(cached("/a.jpg"));
        EXPECT_FALSE(cached("/c.jpg"));
        EXPECT_TRUE(cached("/d.jpg"));
    }
    // The handle went with the block above. Now a, last used before d was fetched, is the one to
    // go, which leaves d and e.
    ASSERT_TRUE(download("/e.jpg"));
    EXPECT_FALSE(cached("/a.jpg"));
    EXPECT_EQ(CacheFiles().size(), 2u);

    // The user's alone.
    for (const char* path : {"/d.jpg", "/e.jpg"}) {
        struct stat status {};
        ASSERT_EQ(::stat(WideToUtf8(cache.FileFor(address(path))).c_str(), &status), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
    }
}

} // namespace
