/*
 * The constructor makes a uniquely named folder and the destructor deletes its tree; copying is
 * ruled out so that two objects never own one folder.
 */
#pragma once
// A temporary folder of a benchmark, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class CBenchFolder {
public:
    explicit CBenchFolder(const char* name)
    {
        // mkdtemp overwrites the six X in place, hence the writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;
    ~CBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
