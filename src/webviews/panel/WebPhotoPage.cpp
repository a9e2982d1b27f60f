/*
 * Builds a picture's link by adding its path directly to the web host's root address: fsid 7 and
 * web id "abc" give the path "photo/7/abc".
 */
#include "WebPhotoPage.h"

#include "ServiceAddress.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"

CString WebPhotoPageAddress(const WebPictureInfo& picture)
{
    CString path;
    path.Format(u"photo/%d/%s", picture.fsid, picture.webId.GetString());
    return Utf8ToCString(ServiceRootUri(ServiceScheme(g_serviceScheme), g_serviceWebHost)) + path;
}
