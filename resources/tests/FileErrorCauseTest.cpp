// The causes of failed file operations, as the user reads them.

#include "FileErrorCause.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(FileErrorCause, EveryErrorNumberIsToldInTheProgramsWords)
{
    const std::pair<int, const char16_t*> causes[] = {
        {EEXIST, u"已经有同名的文件或文件夹。"},
        {EROFS, u"磁盘是只读的，无法写入。"},
        {ENOSPC, u"磁盘空间不足。"},
        // What the export gives for a picture it cannot read or write in the chosen type.
        {EILSEQ, u"不是可以读取的图片，或无法写成所选的类型。"},
        {ENOTDIR, u"路径中的某一部分不是文件夹。"},
        {ESTALE, u"磁盘已断开，或网络上的文件夹无法访问。"},
        // What a conversion that would give up the original says of a JPEG cut short.
        {kPictureCutShort, u"图片文件不完整（文件末尾缺了一部分），转换会把缺少的部分变成灰色。"},
        {4242, u"操作失败（错误代码 4242）。"},
    };
    for (const auto& [error, cause] : causes)
        EXPECT_EQ(CString(cause), FileErrorCause(error)) << error;
    // Never the system's English words.
    for (int error = 1; error < 134; ++error) {
        const std::string text = WideToUtf8(FileErrorCause(error));
        EXPECT_EQ(std::string::npos, text.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            << error << ": " << text;
    }
    EXPECT_EQ(CString(u"/pictures/a.jpg\n磁盘是只读的，无法写入。"), FileErrorText(EROFS, u"/pictures/a.jpg"));
    EXPECT_EQ(CString(u"磁盘是只读的，无法写入。"), FileErrorText(EROFS, CString()));
}

} // namespace
