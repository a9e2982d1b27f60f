// Icons of the desktop's theme: found by their freedesktop names, drawn at the size asked for, and none for a
// name the theme lacks.

#include "DesktopIcons.h"

#include "Static.h"
#include "TestCanvas.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WindowCapture.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>

#include <gtest/gtest.h>

namespace {

using mlt::test::CTestCanvas;
using mlt::test::Shows;

// A theme of one icon, "folder", a red square with a transparent corner.
class DesktopIcons : public ::testing::Test {
protected:
    // Builds the theme on disk, then makes it the current one. Qt keeps the search paths and the
    // theme name for the whole process, so the old ones are read before they are replaced, and
    // TearDown puts them back.
    void SetUp() override
    {
        const QString root = QString::fromStdString(WideToUtf8(m_folder.Path()));
        ASSERT_TRUE(QDir().mkpath(root + "/stand-in/16x16/places"));
        QFile index(root + "/stand-in/index.theme");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // Directories names the picture's folder relative to index.theme, and the section of the
        // same name gives its size; the icon's own name is that of its file, folder.png.
        index.write("[Icon Theme]\nName=stand-in\nDirectories=16x16/places\n\n"
                    "[16x16/places]\nSize=16\nContext=Places\nType=Fixed\n");
        // Closing flushes the text to disk before Qt reads the index.
        index.close();
        QImage folder(16, 16, QImage::Format_ARGB32);
        folder.fill(Qt::red);
        // A pixel of 0 has alpha 0 in ARGB32, so the top left 4 × 4 pixels let the background
        // through.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                folder.setPixel(x, y, 0);
        ASSERT_TRUE(folder.save(root + "/stand-in/16x16/places/folder.png"));
        m_searchPaths = QIcon::themeSearchPaths();
        m_themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({root});
        QIcon::setThemeName("stand-in");
    }

    void TearDown() override
    {
        QIcon::setThemeName(m_themeName);
        QIcon::setThemeSearchPaths(m_searchPaths);
    }

    mlt::test::CTempFolder m_folder;
    QStringList m_searchPaths;
    QString m_themeName;
};

TEST_F(DesktopIcons, TheThemesIconOrNone)
{
    EXPECT_EQ(nullptr, LoadDesktopIcon("drive-removable-media", 16)) << "the theme has no such icon";
    const HICON folder = LoadDesktopIcon("folder", 16);
    ASSERT_NE(nullptr, folder);
    CTestCanvas canvas(20, 20);
    // Width and height 0 without DI_DEFAULTSIZE mean the icon's own size, so it covers 2 to 17
    // both ways.
    EXPECT_TRUE(DrawIconEx(canvas.dc.GetSafeHdc(), 2, 2, folder, 0, 0, 0, nullptr, DI_NORMAL));
    // Canvas (3, 3) is icon pixel (1, 1), in the transparent corner; (17, 17) is its last pixel
    // (15, 15), and (18, 18) lies just outside.
    EXPECT_TRUE(Shows(canvas,
        {{3, 3, mlt::test::kWhite}, {10, 10, mlt::test::kRed}, {17, 17, mlt::test::kRed}, {18, 18, mlt::test::kWhite}}))
        << "16 pixels wide, drawn through its transparency";
    EXPECT_TRUE(DestroyIcon(folder));
}

TEST_F(DesktopIcons, FileTypesByNameAlone)
{
    const QMimeDatabase database;
    struct Case {
        const char16_t* path;
        bool folder;
        const char* mimeType;
    };
    // None of the files exists: the name alone tells the type.
    const Case cases[] = {
        {u"/nowhere/Beach.JPG", false, "image/jpeg"},
        {u"/nowhere/notes.txt", false, "text/plain"},
        {u"/nowhere/Trip.jpg", true, "inode/directory"},
    };
    // The expected name comes from the MIME database, so the test does not depend on the display
    // language. JPG in capitals still counts as JPEG, and the folder flag outweighs the extension
    // of Trip.jpg.
    for (const Case& c : cases) {
        const CString expected = Utf8ToCString(database.mimeTypeForName(c.mimeType).comment().toStdString());
        EXPECT_FALSE(expected.IsEmpty()) << c.mimeType;
        EXPECT_EQ(expected, DesktopFileTypeName(c.path, c.folder)) << c.mimeType;
    }
}

TEST_F(DesktopIcons, AFolderTakesTheGenericFolderIconIntoAnIconStatic)
{
    const HICON folder = LoadDesktopFileTypeIcon(u"/nowhere/Trip", true, 16);
    ASSERT_NE(nullptr, folder) << "the stand-in theme's folder icon";
    const HICON plain = LoadDesktopFileTypeIcon(u"/nowhere/a.jpg", false, 16);
    EXPECT_NE(nullptr, plain) << "no picture icon in the theme: the toolkit's plain file";
    DestroyIcon(plain);

    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(100, 100, 200, 200), nullptr, 0));
    CStatic icon;
    ASSERT_TRUE(icon.Create(u"", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(0, 0, 32, 32), &parent));
    EXPECT_EQ(nullptr, icon.SetIcon(folder));
    EXPECT_EQ(folder, icon.GetIcon());
    // 16 pixels centred in 32 start at 8: (16, 16) is icon pixel (8, 8), and (9, 9) is (1, 1).
    const CWindowImage shown = CaptureWindow(icon.GetSafeHwnd());
    EXPECT_EQ(mlt::test::kRed, shown.GetPixel(16, 16)) << "drawn centred";
    EXPECT_NE(mlt::test::kRed, shown.GetPixel(9, 9)) << "its transparent corner";
    EXPECT_NE(mlt::test::kRed, shown.GetPixel(4, 4)) << "nothing outside the 16 pixels";
    parent.DestroyWindow();
    // The static did not take the icon over, so the test still owns it and destroys it once the
    // window is gone.
    EXPECT_TRUE(DestroyIcon(folder));
}

} // namespace
