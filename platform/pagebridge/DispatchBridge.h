#pragma once
// A component's dispatch interface as a web-channel object: the page's script calls its members by name or by
// dispatch id with an array of arguments. Every answer is {ok, value} or {ok: false, hresult, error}; the
// page's helper turns the second into a rejected promise.

#include "ComPtr.h"
#include "Dispatch.h"
#include "OleControl.h"

#include <QObject>
#include <QVariant>

#include <functional>

namespace mlt::page_bridge {

class CDispatchBridge : public QObject {
    Q_OBJECT

public:
    // pageTrusted is asked before every call: a page that went to another site no longer reaches the object.
    CDispatchBridge(
        CComPtr<IDispatch> object, CComPtr<IOleObject> control, std::function<bool()> pageTrusted, QObject* parent);
    // Takes the component out of the page (its site is set to none) and lets it go.
    ~CDispatchBridge() override;

    // Whether a call of a page's script into a component is under way on this thread: the component may wait
    // for something while the window goes on working (UiThread.h), and the page may meanwhile be left.
    static bool IsCallUnderWay();

    Q_INVOKABLE QVariantMap invoke(const QString& member, const QVariantList& arguments);
    Q_INVOKABLE QVariantMap invokeId(int dispid, const QVariantList& arguments);
    Q_INVOKABLE QVariantMap getProperty(const QString& name);

private:
    QVariantMap Call(DISPID id, WORD flags, const QVariantList& arguments);
    QVariantMap CallByName(const QString& member, WORD flags, const QVariantList& arguments);

    CComPtr<IDispatch> m_object;
    CComPtr<IOleObject> m_control;
    std::function<bool()> m_pageTrusted;
};

} // namespace mlt::page_bridge
