#pragma once
// The catalogued pictures by full path. A path is kept as its folder and its file name: the pictures of a folder
// share one small table of names under their folder's entry. A picture then costs its name instead of its whole
// path, and the look-ups of an import, which meet the pictures folder by folder, read a few lines that lie
// together rather than one slot anywhere in a table of every picture, in a large collection a wait for memory each.
// The paths are compared exactly, as the file system compares them.

#include "CString.h"

#include "absl/container/flat_hash_map.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

class CPicturePathIndex {
    // A file name as the index keeps it: inside the key when it is no longer than a camera's names are, so that
    // such a picture's name takes no block of memory of its own.
    class FileName {
    public:
        explicit FileName(std::u16string_view name);
        std::u16string_view View() const;

    private:
        struct Short {
            std::array<char16_t, 15> text;
            unsigned char length;
        };
        std::variant<Short, std::u16string> m_text;
    };

    // Heterogeneous, so that a look-up takes the parts of a path where they lie instead of copies of them.
    struct PartHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view part) const;
        size_t operator()(const CString& part) const { return (*this)(part.View()); }
        size_t operator()(const FileName& part) const { return (*this)(part.View()); }
    };
    struct PartEqual {
        using is_transparent = void;
        static std::u16string_view ViewOf(std::u16string_view part) { return part; }
        static std::u16string_view ViewOf(const CString& part) { return part.View(); }
        static std::u16string_view ViewOf(const FileName& part) { return part.View(); }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            return ViewOf(a) == ViewOf(b);
        }
    };
    using Names = absl::flat_hash_map<FileName, int, PartHash, PartEqual>;
    using Folders = absl::flat_hash_map<CString, Names, PartHash, PartEqual>;

public:
    // An entry as a full path and its picture; made when it is read, since no entry holds its full path.
    using value_type = std::pair<CString, int>;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = CPicturePathIndex::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        using pointer = void;

        // Carries the entry made for ->, for as long as the expression that reads it.
        class Arrow {
        public:
            explicit Arrow(value_type entry) : m_entry(std::move(entry)) {}
            const value_type* operator->() const { return &m_entry; }

        private:
            value_type m_entry;
        };

        const_iterator() = default;
        value_type operator*() const;
        Arrow operator->() const { return Arrow(**this); }
        const_iterator& operator++();
        const_iterator operator++(int);
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_folder == b.m_folder && (a.m_folder == a.m_folderEnd || a.m_name == b.m_name);
        }

    private:
        friend class CPicturePathIndex;
        const_iterator(Folders::const_iterator folder, Folders::const_iterator folderEnd, Names::const_iterator name)
            : m_folder(folder),
              m_folderEnd(folderEnd),
              m_name(name)
        {}
        // Points at the first name of the folder it has come to, if any.
        void EnterFolder();

        Folders::const_iterator m_folder;
        Folders::const_iterator m_folderEnd;
        Names::const_iterator m_name;
    };

    const_iterator begin() const;
    const_iterator end() const;
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // The picture of the path; none when the path is not catalogued.
    std::optional<int> PictureOf(const CString& fullPath) const;
    bool contains(const CString& fullPath) const { return PictureOf(fullPath).has_value(); }
    const_iterator find(const CString& fullPath) const;
    // Throws std::out_of_range when the path is not catalogued.
    int at(const CString& fullPath) const;
    // The path's entry, made with picture 0 when it is missing.
    int& operator[](const CString& fullPath);

    void insert_or_assign(const CString& fullPath, int pictureId);
    // The number of entries taken out, 0 or 1.
    size_t erase(const CString& fullPath);
    // Moves the picture's entry from one path to the other; nothing when the first path is not the picture's.
    void Move(const CString& fromPath, const CString& toPath, int pictureId);
    // Takes out every path of the picture, wherever it lies.
    void EraseEntriesOf(int pictureId);
    void clear();

private:
    // No folder is kept without a name: erasing a folder's last name erases the folder.
    Folders m_folders;
    size_t m_size = 0;
};
