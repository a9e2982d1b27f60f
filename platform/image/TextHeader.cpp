/*
 * Walks a text header byte by byte from one shared position: SkipSpace moves it past white space
 * and '#' comments, ReadNumber calls that first, and ReadByte takes the very next byte, white
 * space included.
 */
#include "TextHeader.h"

namespace {

bool IsSpace(BYTE c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool CTextHeader::SkipSpace()
{
    while (m_position < m_data.size()) {
        const BYTE c = m_data[m_position];
        if (c == '#') {
            while (m_position < m_data.size() && m_data[m_position] != '\n')
                ++m_position;
        } else if (IsSpace(c)) {
            ++m_position;
        } else {
            return true;
        }
    }
    return false;
}

bool CTextHeader::ReadNumber(std::uint32_t& value, std::uint32_t maxValue)
{
    if (!SkipSpace())
        return false;
    std::uint64_t number = 0;
    const std::size_t start = m_position;
    while (m_position < m_data.size() && m_data[m_position] >= '0' && m_data[m_position] <= '9') {
        number = number * 10 + (m_data[m_position] - '0');
        // Checked after each digit, so the 64-bit number cannot overflow. With maxValue 255, "256"
        // goes 2, 25, 256 and fails, leaving value unset.
        if (number > maxValue)
            return false;
        ++m_position;
    }
    value = static_cast<std::uint32_t>(number);
    return m_position > start;
}

bool CTextHeader::ReadByte(BYTE& value)
{
    if (m_position >= m_data.size())
        return false;
    value = m_data[m_position++];
    return true;
}
