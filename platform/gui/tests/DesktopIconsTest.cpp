// Icons of the desktop's theme: found by their freedesktop names, drawn at the size asked for, and none for a
// name the theme lacks.

#include "DesktopIcons.h"

#include "TestCanvas.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using mlt::test::CTestCanvas;
using mlt::test::Shows;

// A theme of one icon, "folder", a red square with a transparent corner.
class DesktopIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = QString::fromStdString(WideToUtf8(m_folder.Path()));
        ASSERT_TRUE(QDir().mkpath(root + "/stand-in/16x16/places"));
        QFile index(root + "/stand-in/index.theme");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=stand-in\nDirectories=16x16/places\n\n"
                    "[16x16/places]\nSize=16\nContext=Places\nType=Fixed\n");
        index.close();
        QImage folder(16, 16, QImage::Format_ARGB32);
        folder.fill(Qt::red);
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
    EXPECT_TRUE(DrawIconEx(canvas.dc.GetSafeHdc(), 2, 2, folder, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_TRUE(Shows(canvas,
        {{3, 3, mlt::test::kWhite}, {10, 10, mlt::test::kRed}, {17, 17, mlt::test::kRed}, {18, 18, mlt::test::kWhite}}))
        << "16 pixels wide, drawn through its transparency";
    EXPECT_TRUE(DestroyIcon(folder));
}

} // namespace
