// Every text listed in data/quoted_strings.tsv must stand in its table under its id exactly as written there, so
// that no text is cut or changed on its way through the resource scripts and the resource compiler.

#include "StringTable.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

namespace {

const CStringTable* TableNamed(std::string_view name)
{
    if (name == "program")
        return &ProgramStringTable();
    if (name == "upload_control")
        return &UploadControlStringTable();
    if (name == "face_search")
        return &FaceSearchStringTable();
    if (name == "shell_ext")
        return &ShellExtStringTable();
    return nullptr;
}

// \n, \r, \t and \\ stand for a line feed, a carriage return, a tab and a backslash.
CString Unescape(std::string_view escaped)
{
    std::string text;
    for (std::size_t k = 0; k < escaped.size(); ++k) {
        if (escaped[k] != '\\' || k + 1 == escaped.size()) {
            text += escaped[k];
            continue;
        }
        const char next = escaped[++k];
        text += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return Utf8ToCString(text);
}

TEST(QuotedStrings, EveryTableHoldsItsTextsExactly)
{
    std::ifstream file(MLT_QUOTED_STRINGS_FILE);
    ASSERT_TRUE(file.is_open()) << MLT_QUOTED_STRINGS_FILE;
    int checked = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t idStart = line.find('\t') + 1;
        const std::size_t textStart = line.find('\t', idStart) + 1;
        ASSERT_TRUE(idStart > 0 && textStart > idStart) << line;
        const std::string tableName = line.substr(0, idStart - 1);
        const CStringTable* table = TableNamed(tableName);
        ASSERT_NE(nullptr, table) << line;
        const auto id = static_cast<UINT>(std::stoul(line.substr(idStart, textStart - 1 - idStart)));
        const std::u16string_view* text = table->Find(id);
        if (text == nullptr)
            ADD_FAILURE() << tableName << " has no string " << id;
        else
            EXPECT_EQ(Unescape(std::string_view(line).substr(textStart)), CString(*text)) << tableName << " " << id;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no texts read";
}

} // namespace
