/*
 * Builds the addresses of the service's web pages from an XML file in the program folder. Both
 * public functions read the file anew through LastSiteAttribute and fall back to the home page
 * text when it gives them nothing.
 */
#include "WebSiteLinks.h"

#include "ProgramFolder.h"
#include "StringTable.h"
#include "XmlDocument.h"

namespace {

constexpr UINT kServiceHomePageText = 41359;
constexpr char16_t kWebSiteFile[] = u"Mirelto.xml";

// The attribute of the file's last element of that name under its root; empty when there is none.
CString LastSiteAttribute(const char16_t* element, const char16_t* attribute)
{
    CString value;
    CXmlDocument document;
    if (document.Load(ProgramFile(kWebSiteFile)) && document.FindElem()) {
        // Each match overwrites the value, so the last one wins.
        while (document.FindChildElem(element))
            value = document.GetChildAttrib(attribute);
    }
    return value;
}

} // namespace

CString WebSiteAddress(const char16_t* attribute)
{
    const CString address = LastSiteAttribute(u"WebSite", attribute);
    return address.IsEmpty() ? LoadStringResource(kServiceHomePageText) : address;
}

CString FriendSiteAddress(std::int32_t friendId)
{
    const CString suffix = LastSiteAttribute(u"PrivateSite", u"SuffixURL");
    if (suffix.IsEmpty())
        return LoadStringResource(kServiceHomePageText);
    CString address;
    address.Format(u"http://%d", friendId);
    // No separator is added, so the suffix must bring its own dot or slash.
    return address + suffix;
}
