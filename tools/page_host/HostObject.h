#pragma once
// The object a trusted page finds as "mltHost" on its web channel: it creates the components the page asks for.

#include "PageSite.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace mlt::page_host {

class CHostObject : public QObject {
    Q_OBJECT

public:
    CHostObject(IPageDocument& page, std::function<bool()> pageTrusted, QObject* parent = nullptr);
    ~CHostObject() override;

    // The component's bridge, or null when the page may not have it: the page is not under the service's host,
    // the class is not registered, not safe for scripting, or cannot be created.
    Q_INVOKABLE QObject* createObject(const QString& name);

    // Lets every component of the page go, as when the page is left.
    void ReleaseObjects();

private:
    IPageDocument& m_page;
    std::function<bool()> m_pageTrusted;
    std::vector<CComPtr<CComObjectNoLock<CPageSite>>> m_sites;
};

} // namespace mlt::page_host
