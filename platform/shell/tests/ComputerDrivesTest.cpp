/*
 * Checks how mount tables are read and which drives, file systems and optical discs are worked out
 * from them. Most tests hand in table text or a list of mounts, with a lambda that says which
 * devices are removable, so their results don't depend on the machine. A few calls read the
 * running system instead and expect little more than a root. The order of a mount list matters
 * throughout: a later entry at the same mount point covers the earlier one.
 */
#include "ComputerDrives.h"
#include "MountTable.h"
#include "Unicode.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(MountTable, MountInfoAndFstabAreRead)
{
    // Two of the four lines must drop out: one has a mount point that is not absolute, the other
    // too few fields. The kernel writes a space in a path as a backslash and octal 040, which has
    // to come back as a space.
    const std::string mountInfo = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                  "40 22 8:17 / /media/ann/MY\\040DISK rw - vfat /dev/sdb1 rw\n"
                                  "41 22 0:5 / relative rw - tmpfs tmpfs rw\n"
                                  "short line\n";
    const std::vector<MountEntry> mounts = ParseMountInfo(mountInfo);
    ASSERT_EQ(2u, mounts.size());
    EXPECT_EQ(CString(u"/"), mounts[0].mountPoint);
    EXPECT_EQ(CString(u"/dev/sda1"), mounts[0].source);
    EXPECT_EQ(CString(u"ext4"), mounts[0].fileSystem);
    EXPECT_EQ(CString(u"/media/ann/MY DISK"), mounts[1].mountPoint);
    EXPECT_EQ(CString(u"/dev/sdb1"), mounts[1].source);

    // Comments, indented ones too, blank lines and swap with the mount point "none" are passed
    // over, so six lines leave two entries. The noauto line stays, although such a file system may
    // not be mounted.
    const std::string fstab = "# <file system> <mount point>\n"
                              "UUID=1 / ext4 defaults 0 1\n"
                              "\n"
                              "  #/dev/sdc1 /old ext4 defaults 0 2\n"
                              "UUID=2 none swap sw 0 0\n"
                              "/dev/sdb1 /backup ext4 noauto 0 2\n";
    const std::vector<MountEntry> known = ParseFstab(fstab);
    ASSERT_EQ(2u, known.size());
    EXPECT_EQ(CString(u"/"), known[0].mountPoint);
    EXPECT_EQ(CString(u"/backup"), known[1].mountPoint);
    EXPECT_EQ(CString(u"/dev/sdb1"), known[1].source);
}

// The kernel's table gives no size, so a reader that trusts the size reads nothing from it.
TEST(MountTable, TheRunningSystemsMountTableIsRead)
{
    const std::vector<MountEntry> mounts = ReadMountInfo();
    EXPECT_TRUE(
        std::any_of(mounts.begin(), mounts.end(), [](const MountEntry& entry) { return entry.mountPoint == u"/"; }))
        << mounts.size() << " mounts";
}

TEST(MountTable, APathLiesOnTheLongestMountPointThatHoldsIt)
{
    const std::vector<MountEntry> mounts = {
        {u"/", u"/dev/sda1", u"ext4"},
        {u"/media/ann/CARD", u"/dev/sdb1", u"vfat"},
        {u"/media/ann/CARD", u"/dev/sdc1", u"exfat"}, // mounted over the first
        {u"/media/ann/CARDS", u"/dev/sdd1", u"ntfs3"},
    };
    EXPECT_EQ(CString(u"exfat"), FileSystemOfPath(mounts, u"/media/ann/CARD/DCIM/a.jpg"));
    EXPECT_EQ(CString(u"exfat"), FileSystemOfPath(mounts, u"/media/ann/CARD"));
    EXPECT_EQ(CString(u"ntfs3"), FileSystemOfPath(mounts, u"/media/ann/CARDS/a.jpg"));
    // CARDSX begins with both CARD and CARDS, but no slash follows either name, so only "/" holds
    // the path and the answer is ext4.
    EXPECT_EQ(CString(u"ext4"), FileSystemOfPath(mounts, u"/media/ann/CARDSX/a.jpg")) << "a longer name is no child";
    EXPECT_EQ(CString(), FileSystemOfPath({}, u"/home/ann"));
}

TEST(ComputerDrives, RootHomeAndRemovableMediaInThatOrder)
{
    // The stick is listed twice and must come out once. /home is not a drive of its own here,
    // since its device is not removable, and the home folder passed with a trailing slash comes
    // back without it.
    const std::vector<MountEntry> mounts = {
        {u"/", u"/dev/sda1", u"ext4"},
        {u"/home", u"/dev/sda2", u"ext4"},
        {u"/media/ann/STICK", u"/dev/sdb1", u"vfat"},
        {u"/run/user/1000", u"tmpfs", u"tmpfs"},
        {u"/media/ann/CD", u"/dev/sr0", u"iso9660"},
        {u"/media/ann/STICK", u"/dev/sdb1", u"vfat"},
    };
    const auto removable = [](const CString& device) { return device == u"/dev/sdb1" || device == u"/dev/sr0"; };
    EXPECT_EQ((std::vector<CString>{u"/", u"/home/ann", u"/media/ann/STICK", u"/media/ann/CD"}),
        ComputerDrivesOf(mounts, u"/home/ann/", removable));
    // With no mounts at all the root is still listed, and a home folder that equals it adds
    // nothing.
    EXPECT_EQ((std::vector<CString>{u"/"}), ComputerDrivesOf({}, u"/", removable)) << "each path once";
}

TEST(ComputerDrives, FixedDrivesAreTheRootAndTheLocalDisks)
{
    // The root counts even though its source, overlay, is no device.
    const std::vector<MountEntry> mounts = {
        {u"/", u"overlay", u"overlay"},
        {u"/home", u"/dev/sda2", u"ext4"},
        {u"/data", u"/dev/nvme0n1p3", u"xfs"},
        {u"/media/ann/STICK", u"/dev/sdb1", u"vfat"},
        {u"/media/ann/CD", u"/dev/sr0", u"iso9660"},
        {u"/snap/core/1", u"/dev/loop3", u"squashfs"},
        {u"/mnt/share", u"//server/share", u"cifs"},
        {u"/proc", u"proc", u"proc"},
        {u"/home", u"/dev/sda2", u"ext4"},
    };
    // The disc at /dev/sr0 is not called removable here, so it must be left out of the fixed
    // drives for another reason.
    const auto removable = [](const CString& device) { return device == u"/dev/sdb1"; };
    EXPECT_EQ((std::vector<CString>{u"/", u"/home", u"/data"}), FixedDriveRootsOf(mounts, removable));
    // at() throws on an empty list, so that case fails the test instead of reading past the end.
    EXPECT_EQ(CString(u"/"), ListFixedDriveRoots().at(0));
}

TEST(ComputerDrives, APathIsOnAnOpticalDiscWhenTheMountThatHoldsItIsOne)
{
    // The order is part of the test: /dev/sdc1 comes after the DVD at the same mount point and
    // hides it, so paths there are no longer on a disc.
    const std::vector<MountEntry> mounts = {
        {u"/", u"/dev/sda1", u"ext4"},
        {u"/media/ann/CD", u"/dev/sr0", u"iso9660"},
        {u"/media/ann/DVD", u"/dev/sr1", u"udf"},
        {u"/media/ann/CD/inner", u"/dev/sdb1", u"vfat"},
        {u"/media/ann/DVD", u"/dev/sdc1", u"ext4"},
    };
    struct Case {
        const char16_t* path;
        bool optical;
    };
    const Case cases[] = {
        {u"/media/ann/CD", true},
        {u"/media/ann/CD/", true},
        {u"/media/ann/CD/photos/", true},
        {u"/media/ann/CDROM/photos", false}, // a sibling whose name begins alike
        {u"/media/ann/CD/inner/photos", false}, // a stick mounted inside the disc's folder
        {u"/media/ann/DVD/photos", false}, // mounted over by a later entry
        {u"/home/ann", false},
        {u"/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.optical, IsOnOpticalDiscOf(mounts, c.path)) << WideToUtf8(c.path);
    EXPECT_FALSE(IsOnOpticalDiscOf({}, u"/media/ann/CD"));
}

TEST(ComputerDrives, OnlyDevicesAreRemovable)
{
    // A source outside /dev, the bare folder, a name that leads out of it and a device that
    // doesn't exist all have to give false.
    EXPECT_FALSE(IsRemovableDevice(u"tmpfs"));
    EXPECT_FALSE(IsRemovableDevice(u"/dev/"));
    EXPECT_FALSE(IsRemovableDevice(u"/dev/.."));
    EXPECT_FALSE(IsRemovableDevice(u"/dev/no-such-device"));
    const std::vector<CString> drives = ListComputerDrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(CString(u"/"), drives[0]);
}

} // namespace
