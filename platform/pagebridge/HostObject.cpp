/*
 * Creates components for a page's script and hands each back wrapped in a CDispatchBridge.
 * createObject resolves the name, creates the object, checks that it may be scripted and gives it
 * a site if it is a control. The sites and bridges stay reachable from here, so that
 * ReleaseObjects can cut them all off when the page is left.
 */
#include "HostObject.h"

#include "ComRuntime.h"
#include "DispatchBridge.h"
#include "ScriptableClasses.h"

#include <QDebug>
#include <QTimer>

namespace mlt::page_bridge {

CHostObject::CHostObject(IPageDocument& page, std::function<bool()> pageTrusted, QObject* parent)
    : QObject(parent),
      m_page(page),
      m_pageTrusted(std::move(pageTrusted))
{}

CHostObject::~CHostObject()
{
    ReleaseObjects();
}

QObject* CHostObject::createObject(const QString& name)
{
    if (!m_pageTrusted()) {
        qWarning() << "page bridge: a page of another site asked for" << name;
        return nullptr;
    }
    CLSID clsid;
    const CString className(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<int>(name.size()));
    if (FAILED(ResolveClassName(className, &clsid))) {
        qWarning() << "page bridge:" << name << "is not registered";
        return nullptr;
    }
    // The category is a matter of the class, but the object's own promise needs an instance, so
    // the decision falls after creation.
    const bool safeClass = IsSafeForScripting(clsid);
    CComPtr<IDispatch> object;
    if (const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.ReceiveVoid());
        FAILED(hr)) {
        qWarning() << "page bridge:" << name << "cannot be created:" << Qt::hex << static_cast<std::uint32_t>(hr);
        return nullptr;
    }
    // A class outside the category is let go unused unless the object itself vouches for its dispatch interface.
    if (!safeClass && !IsDispatchSafeForUntrustedCallers(object)) {
        qWarning() << "page bridge:" << name << "is not safe for scripting";
        return nullptr;
    }
    // A component without IOleObject gets no site, and its bridge holds a null control.
    CComPtr<IOleObject> control;
    if (SUCCEEDED(object.QueryInterface(control))) {
        CComPtr<CComObjectNoLock<CPageSite>> site(CComObjectNoLock<CPageSite>::Create(&m_page));
        control->SetClientSite(site);
        m_sites.push_back(site);
    }
    // Being this object's child is what lets ReleaseObjects find the bridge later.
    return new CDispatchBridge(std::move(object), std::move(control), m_pageTrusted, this);
}

void CHostObject::ReleaseObjects()
{
    // Detaching comes first, so a component that calls its site while being let go gets an error
    // instead of reaching the page.
    for (const auto& site : m_sites)
        site->Detach();
    m_sites.clear();
    for (CDispatchBridge* bridge : findChildren<CDispatchBridge*>(Qt::FindDirectChildrenOnly)) {
        // The unique_ptr becomes the sole owner; a parent left in place would delete the bridge
        // too.
        bridge->setParent(nullptr);
        m_releasedBridges.emplace_back(bridge);
    }
    DeleteReleasedBridges();
}

void CHostObject::DeleteReleasedBridges()
{
    constexpr int kRetryMilliseconds = 50;
    // Also ends a leftover timer when an earlier one has already emptied the list.
    if (m_releasedBridges.empty())
        return;
    // The count covers calls into any bridge, so a bridge may wait for another's call to end.
    if (!CDispatchBridge::IsCallUnderWay()) {
        m_releasedBridges.clear();
        return;
    }
    QTimer::singleShot(kRetryMilliseconds, this, [this] { DeleteReleasedBridges(); });
}

} // namespace mlt::page_bridge
