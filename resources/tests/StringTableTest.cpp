/*
 * Checks that texts come out of the program's string table character for character, with blanks,
 * line breaks and percent signs kept, and that unknown ids give an empty text.
 */
#include "StringTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, FindsTextsExactlyAsWritten)
{
    EXPECT_EQ(CString(u"退出"), LoadStringResource(41303));
    EXPECT_EQ(CString(u"Mirelto图片管理专家"), LoadStringResource(57344));
    EXPECT_EQ(CString(u"         数据库后台数据升级中,已完成: %d%%"), LoadStringResource(61234)) << "nine blanks";
    EXPECT_EQ(CString(u"\n\n密码不能为空，请重新输入"), LoadStringResource(41192));
    EXPECT_EQ(CString(u"姓名不能为空或包含下列任何字符之一:\r\n\\ / : * ? \\\" <> |"), LoadStringResource(41298));
}

TEST(StringTable, UnknownIdsGiveEmptyTexts)
{
    // Starts non-empty, so the check below proves that a failed load clears it.
    CString text = u"left over";
    EXPECT_FALSE(ProgramStringTable().LoadString(text, 41302 + 100000));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(nullptr, ProgramStringTable().Find(0));
    EXPECT_TRUE(ProgramStringTable().LoadString(text, 41294));
    EXPECT_EQ(CString(u"取消"), text);
}

} // namespace
