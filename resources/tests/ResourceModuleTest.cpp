/*
 * Checks the program's resource module against known entries: a dialog template's units, font and
 * controls, and binaries told apart by kind as well as id. A lookup that should succeed is
 * asserted non-null before its fields are read, because a failed ASSERT leaves the test at once.
 */
#include "ResourceModule.h"

#include <gtest/gtest.h>

namespace {

const CResourceModule& Module()
{
    return ProgramResourceModule();
}

TEST(ResourceModule, DialogTemplatesKeepTheirUnitsAndControls)
{
    const DialogTemplate* box = Module().FindDialog(609);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(198, box->cx);
    EXPECT_EQ(100, box->cy);
    EXPECT_EQ(u"宋体", box->fontName);
    EXPECT_EQ(9, box->pointSize);
    ASSERT_EQ(6u, box->items.size());
    const DialogItemTemplate& no = box->items[0];
    EXPECT_EQ(7u, no.id);
    EXPECT_EQ(u"Button", no.className);
    EXPECT_EQ(u"否(N)", no.text);
    EXPECT_EQ(58, no.x);
    EXPECT_EQ(11, no.cy);
    EXPECT_EQ(689u, box->items[5].imageId) << "the picture static names its bitmap";
    EXPECT_EQ(nullptr, Module().FindDialog(610));
}

TEST(ResourceModule, BinariesAreFoundByKindAndId)
{
    const BinaryResource* caption = Module().FindBinary(ResourceKind::Bitmap, 578);
    ASSERT_NE(nullptr, caption);
    // The size comes first because the bytes are indexed next; 0x89 and 'P' are how a PNG file
    // begins.
    ASSERT_GT(caption->bytes.size(), 8u);
    EXPECT_EQ(0x89, caption->bytes[0]);
    EXPECT_EQ('P', caption->bytes[1]);
    const BinaryResource* busy = Module().FindBinary(ResourceKind::Gif, 610);
    ASSERT_NE(nullptr, busy);
    EXPECT_EQ('G', busy->bytes[0]);
    EXPECT_EQ(nullptr, Module().FindBinary(ResourceKind::Bitmap, 610)) << "same id, other kind";
    const BinaryResource* hand = Module().FindBinary(ResourceKind::Cursor, 137);
    ASSERT_NE(nullptr, hand);
    EXPECT_EQ(9, hand->hotSpot.x);
    // Compares addresses: the module must refer to the program's one table, not to a copy.
    EXPECT_EQ(&ProgramStringTable(), &Module().Strings());
}

} // namespace
