/*
 * Formats byte counts and file times for the property pages and rounds sizes up to whole clusters.
 * The Chinese units and day names are cut by position from one string resource, so the offsets
 * here and that text have to change together.
 */
#include "PropertyTexts.h"

#include "CaptionDlg.h"
#include "MountTable.h"
#include "StringTable.h"
#include "Time.h"

namespace {

// "字节年月日星期一二三四五六日今天昨天前天": the byte unit, the date's units and the day names are cut from it.
constexpr UINT kDateUnitsText = 42361;
constexpr int kFatClusterSize = 16384;
constexpr int kDefaultClusterSize = 4096;

CString ByteUnit()
{
    return LoadStringResource(kDateUnitsText).Mid(0, 2);
}

CString GroupedCount(std::uint64_t count)
{
    CString text;
    text.Format(u"%llu", static_cast<unsigned long long>(count));
    return FormatThousands(text);
}

} // namespace

CString PropertySizeText(std::uint64_t bytes, SizeUnits units)
{
    const double kb = static_cast<double>(bytes) / 1024;
    // A larger unit is worked out once the smaller one reaches a whole 1, otherwise it is 0. For
    // 1,536,000 bytes kb is 1500 and mb about 1.46, while gb stays below 1, so the text is in MB.
    const double mb = static_cast<std::int64_t>(kb) >= 1 ? kb / 1024 : 0;
    const double gb = static_cast<std::int64_t>(mb) >= 1 ? mb / 1024 : 0;
    const auto scaled = [&](double value, const char16_t* unit) {
        // The decimals shrink as the whole part grows: 1.46, 12.3, 123. The width is just a
        // minimum, so 1023 is not cut.
        const int width = value > 99.999999 ? 3 : value > 9.999999 ? 2 : 1;
        const int precision = value > 99.999999 ? 0 : value > 9.999999 ? 1 : 2;
        CString format;
        // The doubled percent signs survive this first pass and become the placeholders of the
        // second one, with the unit already in place.
        format.Format(u"%%*.*f %s (%%s %%s)", unit);
        CString text;
        text.Format(format, width, precision, value, GroupedCount(bytes), ByteUnit());
        return text;
    };
    // With UpToMegabytes, 2 GB falls through to the next case and reads 2048 MB.
    if (units == SizeUnits::UpToGigabytes && static_cast<std::int64_t>(gb) >= 1)
        return scaled(gb, u"GB");
    if (static_cast<std::int64_t>(mb) >= 1)
        return scaled(mb, u"MB");
    if (static_cast<std::int64_t>(kb) >= 1)
        return scaled(kb, u"KB");
    CString text;
    // Fewer than 1024 bytes are left here, so the casts to int lose nothing.
    text.Format(u"%d B (%d %s)", static_cast<int>(bytes), static_cast<int>(bytes), ByteUnit());
    return text;
}

CString PropertyDateText(std::time_t time, bool withTime, std::time_t now)
{
    const CString units = LoadStringResource(kDateUnitsText);
    const CTime when(time);
    const CTime today(now);
    CString dayName;
    if (when.GetYear() == today.GetYear() && when.GetMonth() == today.GetMonth() && when.GetDay() == today.GetDay()) {
        dayName = units.Mid(14, 2);
    } else {
        // Sunday is the last of the names, after Monday to Saturday.
        const int dayOfWeek = when.GetDayOfWeek();
        // CTime counts the days from Sunday as 1: Monday, 2, takes position 7, Saturday, 7, takes
        // position 12, and Sunday position 13.
        dayName = units.Mid(5, 2) + units.Mid(dayOfWeek == 1 ? 13 : 5 + dayOfWeek, 1);
    }
    const CString year = units.Mid(2, 1);
    const CString month = units.Mid(3, 1);
    const CString day = units.Mid(4, 1);
    CString text;
    if (withTime)
        text.Format(u"%d%s%d%s%d%s  %s, %d:%02d:%02d", when.GetYear(), year, when.GetMonth(), month, when.GetDay(), day,
            dayName, when.GetHour(), when.GetMinute(), when.GetSecond());
    else
        text.Format(u"%d%s%d%s%d%s  %s", when.GetYear(), year, when.GetMonth(), month, when.GetDay(), day, dayName);
    return text;
}

int ClusterSizeOfFileSystem(const CString& fileSystem)
{
    return fileSystem == u"vfat" || fileSystem == u"msdos" ? kFatClusterSize : kDefaultClusterSize;
}

int ClusterSizeOfVolume(const CString& path)
{
    return ClusterSizeOfFileSystem(FileSystemOfPath(ReadMountInfo(), path));
}

std::uint64_t RoundUpToClusters(std::uint64_t bytes, int clusterSize)
{
    const auto cluster = static_cast<std::uint64_t>(clusterSize);
    // With 4096 a cluster, 1 byte becomes 4096, 4096 stays and 4097 becomes 8192; 0 stays 0.
    return (bytes + cluster - 1) / cluster * cluster;
}
