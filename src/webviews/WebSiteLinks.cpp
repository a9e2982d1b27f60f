#include "WebSiteLinks.h"

#include "ProgramFolder.h"
#include "StringTable.h"
#include "XmlDocument.h"

namespace {

constexpr UINT kServiceHomePageText = 41359;
constexpr char16_t kWebSiteFile[] = u"Mirelto.xml";

} // namespace

CString WebSiteAddress(const char16_t* attribute)
{
    CString address;
    CXmlDocument document;
    if (document.Load(ProgramFile(kWebSiteFile)) && document.FindElem()) {
        while (document.FindChildElem(u"WebSite"))
            address = document.GetChildAttrib(attribute);
    }
    return address.IsEmpty() ? LoadStringResource(kServiceHomePageText) : address;
}
