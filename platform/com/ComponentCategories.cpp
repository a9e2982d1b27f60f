/*
 * Keeps component categories purely as registry keys: one branch describes the categories, and
 * another under each class lists those it implements. The manager holds no state of its own, so
 * each call opens the keys it needs and sees what earlier calls left there. List operations work
 * entry by entry without rollback: when a registration fails, the entries before it stay written.
 */
#include "ComponentCategories.h"

#include "ComObject.h"
#include "Registry.h"

namespace {

constexpr const char16_t* kCategoriesKey = u"Component Categories";
constexpr const char16_t* kImplementedKey = u"Implemented Categories";

CString ImplementedCategoriesPath(REFCLSID clsid)
{
    return u"CLSID\\" + GuidToString(clsid) + u"\\" + kImplementedKey;
}

class CComponentCategoriesManager : public CComObjectRootEx, public ICatRegister, public ICatInformation {
public:
    using ComMap = ::ComMap<ComMapEntry<ICatRegister>, ComMapEntry<ICatInformation>>;

    HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) override
    {
        if (count && !categories)
            return E_POINTER;
        for (ULONG i = 0; i < count; ++i) {
            CRegKey key;
            const CString path = CString(kCategoriesKey) + u"\\" + GuidToString(categories[i].catid);
            CString locale;
            // The value is named by the locale in hexadecimal without a prefix, so 1033 gives
            // "409".
            locale.Format(u"%x", static_cast<unsigned>(categories[i].lcid));
            if (const LONG error = key.Create(HKEY_CLASSES_ROOT, path); error != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(error);
            if (const LONG error = key.SetStringValue(locale.GetString(), CString(categories[i].szDescription));
                error != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(error);
        }
        return S_OK;
    }

    HRESULT UnRegisterCategories(ULONG count, CATID* categories) override
    {
        if (count && !categories)
            return E_POINTER;
        CRegKey key;
        // A missing parent key means that there is nothing to remove, which counts as success.
        // Results of the single deletions are ignored for the same reason. Classes' own lists of
        // implemented categories are not touched here.
        if (key.Open(HKEY_CLASSES_ROOT, kCategoriesKey) != ERROR_SUCCESS)
            return S_OK;
        for (ULONG i = 0; i < count; ++i)
            key.RecurseDeleteKey(GuidToString(categories[i]));
        return S_OK;
    }

    HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) override
    {
        if (count && !categories)
            return E_POINTER;
        for (ULONG i = 0; i < count; ++i) {
            CRegKey key;
            const CString path = ImplementedCategoriesPath(clsid) + u"\\" + GuidToString(categories[i]);
            // The key's existence is the whole record; no value is written, and
            // IsClassOfCategories only tests whether the key opens.
            if (const LONG error = key.Create(HKEY_CLASSES_ROOT, path); error != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(error);
        }
        return S_OK;
    }

    HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) override
    {
        if (count && !categories)
            return E_POINTER;
        CRegKey implemented;
        if (implemented.Open(HKEY_CLASSES_ROOT, ImplementedCategoriesPath(clsid)) != ERROR_SUCCESS)
            return S_OK;
        for (ULONG i = 0; i < count; ++i)
            implemented.DeleteSubKey(GuidToString(categories[i]));
        DWORD subKeys = 0;
        DWORD values = 0;
        // The list key goes only when it holds neither subkeys nor values. With two categories
        // registered, removing one leaves subKeys at 1 and the key stays; removing the other
        // brings it to 0. The handle is closed first, so the key is not held open while its parent
        // deletes it.
        if (RegQueryInfoKeyW(implemented, &subKeys, &values) == ERROR_SUCCESS && subKeys == 0 && values == 0) {
            implemented.Close();
            CRegKey classKey;
            if (classKey.Open(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidToString(clsid)) == ERROR_SUCCESS)
                classKey.DeleteSubKey(kImplementedKey);
        }
        return S_OK;
    }

    HRESULT IsClassOfCategories(REFCLSID clsid, ULONG implementedCount, const CATID* implemented, ULONG requiredCount,
        const CATID* /*required*/) override
    {
        // A non-zero required count is refused rather than ignored, so a caller never gets an
        // answer that left its requirements out. An empty implemented list passes the loop and
        // yields S_OK.
        if ((implementedCount && !implemented) || requiredCount)
            return E_INVALIDARG;
        for (ULONG i = 0; i < implementedCount; ++i) {
            CRegKey key;
            const CString path = ImplementedCategoriesPath(clsid) + u"\\" + GuidToString(implemented[i]);
            if (key.Open(HKEY_CLASSES_ROOT, path, KEY_READ) != ERROR_SUCCESS)
                return S_FALSE;
        }
        return S_OK;
    }
};

} // namespace

HRESULT CreateComponentCategoriesManager(REFIID riid, void** result)
{
    return CComObjectNoLock<CComponentCategoriesManager>::CreateInstance(riid, result);
}
