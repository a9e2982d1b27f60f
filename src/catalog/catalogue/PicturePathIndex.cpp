/*
 * Maps picture paths to picture ids through two levels of hash tables, folder first and then name.
 * Look-ups and changes by path split it with PathParts and search both levels without copying the
 * parts. Insertions all go through operator[], and Move is an erase followed by an insertion, so
 * the entry count changes in few places. Iteration walks folder by folder and joins the two parts
 * again for each entry it reads.
 */
#include "PicturePathIndex.h"

#include "CatalogPaths.h"

#include "absl/hash/hash.h"
#include "absl/strings/string_view.h"

#include <stdexcept>

namespace {

// A full path as its folder, up to and with the last separator, and the name after it; a path without a
// separator is a name in the folder "".
struct PathParts {
    // Both parts are views into fullPath, which must outlive them. With "/" as separator,
    // "/a/b.jpg" gives "/a/" and "b.jpg".
    explicit PathParts(const CString& fullPath)
    {
        const std::u16string_view path = fullPath.View();
        const size_t separator = path.rfind(kPathSeparator);
        const size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
        folder = path.substr(0, nameStart);
        name = path.substr(nameStart);
    }

    std::u16string_view folder;
    std::u16string_view name;
};

CString Joined(std::u16string_view folder, std::u16string_view name)
{
    std::u16string path;
    path.reserve(folder.size() + name.size());
    path.append(folder).append(name);
    return CString(std::move(path));
}

} // namespace

CPicturePathIndex::FileName::FileName(std::u16string_view name)
{
    // Up to 15 UTF-16 units fit in the key: "IMG_0001.JPG" takes 12. The short form has no
    // terminator, hence the stored length.
    if (name.size() > std::tuple_size_v<decltype(Short::text)>) {
        m_text = std::u16string(name);
        return;
    }
    Short& text = m_text.emplace<Short>();
    name.copy(text.text.data(), name.size());
    text.length = static_cast<unsigned char>(name.size());
}

std::u16string_view CPicturePathIndex::FileName::View() const
{
    if (const Short* text = std::get_if<Short>(&m_text))
        return {text->text.data(), text->length};
    return std::get<std::u16string>(m_text);
}

size_t CPicturePathIndex::PartHash::operator()(std::u16string_view part) const
{
    // Hashes the raw bytes, two for each unit. Every key type comes through here, so a view finds
    // the stored key with the same text.
    return absl::Hash<absl::string_view>{}(
        absl::string_view(reinterpret_cast<const char*>(part.data()), part.size() * sizeof(char16_t)));
}

CPicturePathIndex::value_type CPicturePathIndex::const_iterator::operator*() const
{
    return {Joined(m_folder->first.View(), m_name->first.View()), m_name->second};
}

CPicturePathIndex::const_iterator& CPicturePathIndex::const_iterator::operator++()
{
    ++m_name;
    // The next folder can be entered without a search, since no stored folder is empty.
    if (m_name == m_folder->second.end()) {
        ++m_folder;
        EnterFolder();
    }
    return *this;
}

CPicturePathIndex::const_iterator CPicturePathIndex::const_iterator::operator++(int)
{
    const const_iterator before = *this;
    ++*this;
    return before;
}

void CPicturePathIndex::const_iterator::EnterFolder()
{
    if (m_folder != m_folderEnd)
        m_name = m_folder->second.begin();
}

CPicturePathIndex::const_iterator CPicturePathIndex::begin() const
{
    // In an empty index the name iterator stays unset; the comparison ignores it at the end, so
    // begin() equals end().
    const_iterator first(m_folders.begin(), m_folders.end(), {});
    first.EnterFolder();
    return first;
}

CPicturePathIndex::const_iterator CPicturePathIndex::end() const
{
    return {m_folders.end(), m_folders.end(), {}};
}

std::optional<int> CPicturePathIndex::PictureOf(const CString& fullPath) const
{
    const const_iterator found = find(fullPath);
    return found == end() ? std::nullopt : std::optional<int>(found.m_name->second);
}

CPicturePathIndex::const_iterator CPicturePathIndex::find(const CString& fullPath) const
{
    const PathParts parts(fullPath);
    const auto folder = m_folders.find(parts.folder);
    if (folder == m_folders.end())
        return end();
    const auto name = folder->second.find(parts.name);
    if (name == folder->second.end())
        return end();
    return {folder, m_folders.end(), name};
}

int CPicturePathIndex::at(const CString& fullPath) const
{
    if (const std::optional<int> pictureId = PictureOf(fullPath))
        return *pictureId;
    throw std::out_of_range("picture path not in the index");
}

int& CPicturePathIndex::operator[](const CString& fullPath)
{
    const PathParts parts(fullPath);
    // Makes the folder too when it is missing. The returned reference lasts only until a later
    // insertion or erasure moves or removes the entry.
    const auto [name, added] = m_folders[parts.folder].try_emplace(parts.name, 0);
    if (added)
        ++m_size;
    return name->second;
}

void CPicturePathIndex::insert_or_assign(const CString& fullPath, int pictureId)
{
    (*this)[fullPath] = pictureId;
}

size_t CPicturePathIndex::erase(const CString& fullPath)
{
    const PathParts parts(fullPath);
    const auto folder = m_folders.find(parts.folder);
    if (folder == m_folders.end() || folder->second.erase(parts.name) == 0)
        return 0;
    --m_size;
    // An empty folder left here would make iteration read past its table's end.
    if (folder->second.empty())
        m_folders.erase(folder);
    return 1;
}

void CPicturePathIndex::Move(const CString& fromPath, const CString& toPath, int pictureId)
{
    // A missing path gives no value, which equals no id. An entry already at toPath is
    // overwritten.
    if (PictureOf(fromPath) != pictureId)
        return;
    erase(fromPath);
    insert_or_assign(toPath, pictureId);
}

void CPicturePathIndex::EraseEntriesOf(int pictureId)
{
    for (auto folder = m_folders.begin(); folder != m_folders.end();) {
        m_size -= absl::erase_if(folder->second, [pictureId](const auto& entry) { return entry.second == pictureId; });
        // The iterator steps on before the erase, which invalidates the old position.
        if (folder->second.empty())
            m_folders.erase(folder++);
        else
            ++folder;
    }
}

void CPicturePathIndex::clear()
{
    m_folders.clear();
    m_size = 0;
}
