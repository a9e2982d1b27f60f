/*
 * Escapes and decodes XML text and finds tags by plain string search, without building a tree. The
 * tag functions share one convention: the offset advances only on success, so a caller can try
 * another tag at the same place after a miss. The free functions for content and skipping make a
 * fresh search object per call, while a reader that keeps one object benefits from its remembered
 * hits.
 */
#include "XmlRpcText.h"

#include <algorithm>
#include <array>

namespace XmlRpc {

namespace {

struct Entity {
    char character;
    std::string_view name; // after the "&"
};

// No name is the beginning of another, so the order of the entries does not affect decoding.
constexpr std::array<Entity, 5> kEntities{{
    {'<', "lt;"},
    {'>', "gt;"},
    {'&', "amp;"},
    {'\'', "apos;"},
    {'"', "quot;"},
}};

} // namespace

bool XmlRpcIsSpace(char c)
{
    // The range covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool XmlRpcStartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return XmlRpcAsciiLower(a) == XmlRpcAsciiLower(b);
    });
}

bool XmlRpcIsCleanRequestText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and be refused as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7F;
    });
}

void XmlRpcAppendEscaped(std::string& text, std::string_view raw)
{
    // Everything before this index is already in the output; unchanged runs are appended whole, so
    // "a<b" is written as "a", the entity and the tail "b".
    std::size_t copied = 0;
    for (std::size_t at = 0; at < raw.size(); ++at) {
        const char c = raw[at];
        const auto* entity
            = std::find_if(kEntities.begin(), kEntities.end(), [c](const Entity& e) { return e.character == c; });
        if (entity == kEntities.end())
            continue;
        text.append(raw, copied, at - copied);
        text += '&';
        text += entity->name;
        copied = at + 1;
    }
    text.append(raw, copied);
}

std::string XmlRpcUnescape(std::string_view text)
{
    std::size_t amp = text.find('&');
    if (amp == std::string_view::npos)
        return std::string(text);
    std::string plain;
    // Decoding never lengthens the text, so one allocation is enough.
    plain.reserve(text.size());
    std::size_t copied = 0;
    for (; amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
        plain.append(text.substr(copied, amp - copied));
        copied = amp + 1;
        if (amp + 1 == text.size()) {
            plain += '&';
            break;
        }
        const std::string_view rest = text.substr(amp + 1);
        const auto* entity = std::find_if(
            kEntities.begin(), kEntities.end(), [rest](const Entity& e) { return rest.starts_with(e.name); });
        if (entity == kEntities.end()) {
            plain += '&';
        } else {
            plain += entity->character;
            // Both positions step over the entity, so its result is not decoded again: "&amp;lt;"
            // becomes "&lt;" and not "<".
            copied += entity->name.size();
            amp += entity->name.size();
        }
    }
    if (copied < text.size())
        plain.append(text.substr(copied));
    return plain;
}

std::string XmlRpcTagContent(std::string_view tag, std::string_view text, std::size_t& offset)
{
    detail::XmlRpcTagSearch search(text);
    return search.tagContent(tag, offset);
}

bool XmlRpcSkipPast(std::string_view tag, std::string_view text, std::size_t& offset)
{
    detail::XmlRpcTagSearch search(text);
    return search.skipPast(tag, offset);
}

bool XmlRpcTagAt(std::string_view tag, std::string_view text, std::size_t& offset)
{
    if (offset >= text.size())
        return false;
    std::size_t at = offset;
    while (at < text.size() && XmlRpcIsSpace(text[at]))
        ++at;
    if (text.substr(at).starts_with(tag)) {
        offset = at + tag.size();
        return true;
    }
    return false;
}

// The result is a view into text and lives no longer than it. From offset 0, "  <a>x" gives "<a>"
// and moves the offset to 5; when no tag follows, the offset stays before the white space.
std::string_view XmlRpcNextTag(std::string_view text, std::size_t& offset)
{
    if (offset >= text.size())
        return {};
    std::size_t at = offset;
    while (at < text.size() && XmlRpcIsSpace(text[at]))
        ++at;
    if (at == text.size() || text[at] != '<')
        return {};
    const std::size_t close = text.find('>', at);
    const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
    offset = end;
    return text.substr(at, end - at);
}

namespace detail {

std::size_t XmlRpcTagSearch::find(std::string_view tag, std::size_t offset)
{
    // A hit at 50 found from 10 answers any search from 10 to 50, while one from 51 must look
    // again; a miss found from 10 answers every later offset. The check for an empty tag keeps
    // unused slots from answering. This relies on the text staying the same for the object's
    // lifetime.
    for (const Hit& hit : m_hits) {
        // A search for the same tag from an earlier offset already knows the first hit from here on.
        if (hit.tag == tag && !tag.empty() && hit.from <= offset
            && (hit.at == std::string_view::npos || hit.at >= offset))
            return hit.at;
    }
    const std::size_t at = m_text.find(tag, offset);
    m_hits[m_nextSlot] = {std::string(tag), offset, at};
    // The slots are refilled in turn, so a new search replaces the oldest one.
    m_nextSlot = (m_nextSlot + 1) % kRemembered;
    return at;
}

std::string XmlRpcTagSearch::tagContent(std::string_view tag, std::size_t& offset)
{
    // The tag must include its "<", which substr(1) drops to form the end tag; on an empty tag
    // that call would throw.
    if (offset >= m_text.size() || tag.empty())
        return {};
    const std::size_t start = find(tag, offset);
    if (start == std::string_view::npos)
        return {};
    const std::size_t contentStart = start + tag.size();
    std::string endTag = "</";
    endTag.append(tag.substr(1));
    // The first end tag closes the content, so an element nested in one of the same name would cut
    // it short. In "<name>a</name>" the content starts at 6, the end tag is at 7 and the offset
    // becomes 14.
    const std::size_t end = find(endTag, contentStart);
    if (end == std::string_view::npos)
        return {};
    offset = end + endTag.size();
    return std::string(m_text.substr(contentStart, end - contentStart));
}

bool XmlRpcTagSearch::skipPast(std::string_view tag, std::size_t& offset)
{
    if (offset >= m_text.size())
        return false;
    const std::size_t at = find(tag, offset);
    if (at == std::string_view::npos)
        return false;
    offset = at + tag.size();
    return true;
}

} // namespace detail
} // namespace XmlRpc
