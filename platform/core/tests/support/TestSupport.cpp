#include "TestSupport.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

void PrintTo(const CString& text, std::ostream* os)
{
    *os << '"' << WideToUtf8(text) << '"';
}

namespace mlt::test {

CTempFolder::CTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mlt-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot create a temporary folder";
    m_path = Utf8ToCString(pattern);
}

CTempFolder::~CTempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(ToFsPath(m_path), ec);
}

CString CTempFolder::File(const char16_t* name) const
{
    return PathJoin(m_path, name);
}

void WriteFileBytes(const CString& path, const std::string& bytes)
{
    CreateFolderTree(PathFolder(path));
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeWrite | CFile::modeCreate)) << WideToUtf8(path);
    ASSERT_TRUE(file.Write(bytes.data(), static_cast<std::int64_t>(bytes.size())));
}

std::string ReadFileBytes(const CString& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << WideToUtf8(path);
    return bytes;
}

void RunWithPermissionsEnforced(const std::function<void()>& body)
{
    std::thread thread([&body] {
        // Capabilities belong to the thread: dropping them here leaves the rest of the test process as it was.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            if (::syscall(SYS_capset, &header, data) != 0)
                ADD_FAILURE() << "cannot give up the file access capabilities";
        }
        body();
    });
    thread.join();
}

} // namespace mlt::test
