#pragma once
// The object a trusted page finds as "mltHost" on its web channel: it creates the components the page asks for.

#include "PageSite.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mlt::page_bridge {

class CDispatchBridge;

class CHostObject : public QObject {
    Q_OBJECT

public:
    CHostObject(IPageDocument& page, std::function<bool()> pageTrusted, QObject* parent = nullptr);
    ~CHostObject() override;

    // The component's bridge, or null when the page may not have it: the page is not under the service's host,
    // the class is not registered, not safe for scripting, or cannot be created.
    Q_INVOKABLE QObject* createObject(const QString& name);

    // Lets every component of the page go, as when the page is left. A bridge whose call is under way (the
    // page was left while a component waited) goes once no call is.
    void ReleaseObjects();

private:
    void DeleteReleasedBridges();

    IPageDocument& m_page;
    std::function<bool()> m_pageTrusted;
    std::vector<CComPtr<CComObjectNoLock<CPageSite>>> m_sites;
    std::vector<std::unique_ptr<CDispatchBridge>> m_releasedBridges;
};

} // namespace mlt::page_bridge
