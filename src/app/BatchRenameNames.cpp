/*
 * Builds new file names from a template and checks planned paths before any rename.
 * MakeBatchRenameNames takes the current names in order, forms a counter for each row, puts it and
 * the old base name into the pattern, adds the old extension and applies the case change last.
 * CheckBatchRename is a separate step on full paths: it looks at each path alone and against the
 * earlier ones, then at the disk. Nothing here keeps state between calls or changes a file.
 */
#include "BatchRenameNames.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// The longest file name and path the file systems take, in bytes.
constexpr size_t kBatchRenameLongestFileNameBytes = 255;
constexpr size_t kBatchRenameLongestPathBytes = 4095;

char16_t LowerLatinLetter(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

char16_t UpperLatinLetter(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

std::u16string WithLatinLetterCase(std::u16string text, bool upper)
{
    std::transform(text.begin(), text.end(), text.begin(), upper ? UpperLatinLetter : LowerLatinLetter);
    return text;
}

// The name cut at its last ".", which stays with the extension; a name without one is all extension.
std::pair<std::u16string, std::u16string> SplitNameAtExtension(const CString& name)
{
    // "a.tar.gz" gives "a.tar" and ".gz". "README" gives an empty base, so "*" adds nothing for it
    // and the whole name follows the filled pattern.
    const std::u16string text(name.GetString());
    const size_t dot = text.rfind(u'.');
    if (dot == std::u16string::npos)
        return {std::u16string(), text};
    return {text.substr(0, dot), text.substr(dot)};
}

// Decimal digits plus a count, as text: the start value may be longer than any integer type holds.
std::u16string AddToDecimalText(const std::u16string& digits, int count)
{
    // Adds from the last digit to the left: "995" plus 7 gives 12, so 2 with carry 1, then 0 and
    // 0, and the carry left over goes in front: "1002". The text must hold decimal digits only; an
    // empty one counts as zero.
    std::u16string sum = digits;
    long long carry = count;
    for (size_t place = sum.size(); place-- > 0 && carry > 0;) {
        const long long digit = (sum[place] - u'0') + carry;
        sum[place] = static_cast<char16_t>(u'0' + digit % 10);
        carry = digit / 10;
    }
    std::u16string front;
    for (; carry > 0; carry /= 10)
        front.insert(front.begin(), static_cast<char16_t>(u'0' + carry % 10));
    sum.insert(0, front);
    // Leading zeros of the start value are dropped, "007" becoming "7"; padding comes from
    // DigitCounterText alone.
    const size_t firstSignificant = sum.find_first_not_of(u'0');
    return firstSignificant == std::u16string::npos ? u"0" : sum.substr(firstSignificant);
}

std::u16string DigitCounterText(const std::u16string& start, int row, int itemCount)
{
    const std::u16string value = AddToDecimalText(start, row);
    // With 120 items and start "98", row 0 gives "098" and row 2 gives "100". A value wider than
    // the item count keeps its full length.
    const size_t width = std::max(std::to_string(std::max(itemCount, 0)).size(), value.size());
    return std::u16string(width - value.size(), u'0') + value;
}

std::u16string ReplacedEveryMark(std::u16string text, char16_t mark, const std::u16string& by)
{
    // The search goes on behind the inserted text, so a mark inside it is not replaced again and
    // the loop ends.
    for (size_t at = text.find(mark); at != std::u16string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, 1, by);
    return text;
}

// A name holding a separator would put the picture into another folder.
BatchRenameProblem ProblemOfNewName(const PlannedRename& rename)
{
    const CString& newPath = rename.newPath;
    const CString name = PathFileName(newPath);
    if (name.IsEmpty() || name == u"." || name == u".." || PathFolder(newPath) != PathFolder(rename.oldPath))
        return BatchRenameProblem::InvalidName;
    // The limits count UTF-8 bytes, not characters: 128 letters "ä" make 256 bytes and are too
    // long.
    if (WideToUtf8(name).size() > kBatchRenameLongestFileNameBytes
        || WideToUtf8(newPath).size() > kBatchRenameLongestPathBytes)
        return BatchRenameProblem::TooLong;
    return BatchRenameProblem::None;
}

} // namespace

CString IncrementLetters(const CString& text)
{
    // Works from the last letter: in "AZZ" both Z turn to A and carry, and A becomes B, giving
    // "BAA". A carry past the front adds "B", because a leading "A" would count as zero. The
    // letters must already be capitals.
    std::u16string count(text.GetString());
    int carry = 1;
    for (size_t place = count.size(); place-- > 0 && carry > 0;) {
        const int letter = count[place] + carry;
        carry = 0;
        if (letter > u'Z') {
            count[place] = u'A';
            carry = 1;
        } else {
            count[place] = static_cast<char16_t>(letter);
        }
    }
    if (carry > 0)
        count.insert(count.begin(), u'B');
    return CString(count);
}

CString ApplyNameCase(const CString& name, int caseMode)
{
    // A name without a dot counts as extension: "README" stays under kCaseLowerBase and becomes
    // "readme" under kCaseLowerExtension.
    auto [base, extension] = SplitNameAtExtension(name);
    switch (caseMode) {
    case kCaseLowerBase:
    case kCaseUpperBase:
        base = WithLatinLetterCase(base, caseMode == kCaseUpperBase);
        break;
    case kCaseLowerExtension:
    case kCaseUpperExtension:
        extension = WithLatinLetterCase(extension, caseMode == kCaseUpperExtension);
        break;
    case kCaseLowerBoth:
    case kCaseUpperBoth:
        base = WithLatinLetterCase(base, caseMode == kCaseUpperBoth);
        extension = WithLatinLetterCase(extension, caseMode == kCaseUpperBoth);
        break;
    default:
        break;
    }
    return CString(base + extension);
}

std::vector<CString> MakeBatchRenameNames(const std::vector<CString>& currentNames, const BatchRenameTemplate& form)
{
    const std::u16string pattern(form.pattern.GetString());
    const std::u16string start(form.start.GetString());
    std::vector<CString> names;
    names.reserve(currentNames.size());
    CString letters = form.start;
    for (size_t row = 0; row < currentNames.size(); ++row) {
        std::u16string counter;
        if (!start.empty() && form.counterKind == kCounterLetters) {
            // The letters carry over from row to row, so the rows must be taken in order; row 0
            // shows the start unchanged.
            if (row > 0)
                letters = IncrementLetters(letters);
            counter = letters.GetString();
        } else if (!start.empty()) {
            counter = DigitCounterText(start, static_cast<int>(row), form.itemCount);
        }
        const auto [base, extension] = SplitNameAtExtension(currentNames[row]);
        // The counter goes in before the base name, so a "#" in the old name survives: "a#b.jpg"
        // with "*_#" and counter 1 gives "a#b_1.jpg".
        const std::u16string name
            = ReplacedEveryMark(ReplacedEveryMark(pattern, u'#', counter), u'*', base) + extension;
        names.push_back(ApplyNameCase(CString(name), form.caseMode));
    }
    return names;
}

BatchRenameCheck CheckBatchRename(const std::vector<PlannedRename>& plan)
{
    std::set<CString> seen;
    for (const PlannedRename& rename : plan) {
        if (const BatchRenameProblem problem = ProblemOfNewName(rename); problem != BatchRenameProblem::None)
            return {problem, rename.newPath};
        // Unchanged paths enter the set too, so a new name equal to one that another picture keeps
        // is found here.
        if (!seen.insert(rename.newPath).second)
            return {BatchRenameProblem::SamePath, rename.newPath};
    }
    // Runs only after the whole plan passed the first loop, so a bad name is told before a file on
    // disk. A path that another picture is about to leave still counts as taken while its file
    // exists.
    for (const PlannedRename& rename : plan) {
        if (rename.newPath != rename.oldPath && PathExists(rename.newPath))
            return {BatchRenameProblem::ExistsOnDisk, rename.newPath};
    }
    return {};
}
