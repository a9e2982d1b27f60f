/*
 * Turns calls from a page's script into IDispatch calls and packs the outcome into a map. The
 * invokable methods meet in Call, those that take a name passing through CallByName for its
 * dispatch id first. Call asks m_pageTrusted, converts the arguments, invokes the member and
 * converts its result. A count of running calls tells the bridges' owner when they may be deleted.
 */
#include "DispatchBridge.h"

#include "ScriptValues.h"

#include <QString>

#include <vector>

namespace mlt::page_bridge {

namespace {

// The code passes through an unsigned type so that the script gets a positive number:
// E_ACCESSDENIED arrives as 2147942405 and reads 0x80070005 in the text.
QVariantMap Failure(HRESULT hr, const QString& what)
{
    return {{QStringLiteral("ok"), false},
        {QStringLiteral("hresult"), static_cast<qint64>(static_cast<std::uint32_t>(hr))},
        {QStringLiteral("error"),
            QStringLiteral("%1 (0x%2)").arg(what).arg(static_cast<std::uint32_t>(hr), 8, 16, QChar(u'0'))}};
}

// The pointer reaches into the string's own buffer, so the string must outlive its use unchanged.
const char16_t* Utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

CDispatchBridge::CDispatchBridge(
    CComPtr<IDispatch> object, CComPtr<IOleObject> control, std::function<bool()> pageTrusted, QObject* parent)
    : QObject(parent),
      m_object(std::move(object)),
      m_control(std::move(control)),
      m_pageTrusted(std::move(pageTrusted))
{}

CDispatchBridge::~CDispatchBridge()
{
    // Runs while both references are still held; the members release them afterwards.
    if (m_control)
        m_control->SetClientSite(nullptr);
}

namespace {

int g_callsUnderWay = 0;

// Counts rather than flags, since a component that waits inside a call may let another call start:
// the count goes 1, 2, 1, 0, and only the last step means that none is running. A copy would count
// down twice, so copying is deleted.
class CCallUnderWay {
public:
    CCallUnderWay() { ++g_callsUnderWay; }
    CCallUnderWay(const CCallUnderWay&) = delete;
    CCallUnderWay& operator=(const CCallUnderWay&) = delete;
    ~CCallUnderWay() { --g_callsUnderWay; }
};

} // namespace

bool CDispatchBridge::IsCallUnderWay()
{
    return g_callsUnderWay > 0;
}

// A call in a page's script may name a method or a property that takes arguments (an indexed getter), as
// script engines call them.
constexpr WORD kScriptCall = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

QVariantMap CDispatchBridge::invoke(const QString& member, const QVariantList& arguments)
{
    return CallByName(member, kScriptCall, arguments);
}

QVariantMap CDispatchBridge::invokeId(int dispid, const QVariantList& arguments)
{
    return Call(dispid, kScriptCall, arguments);
}

QVariantMap CDispatchBridge::getProperty(const QString& name)
{
    return CallByName(name, DISPATCH_PROPERTYGET, {});
}

QVariantMap CDispatchBridge::CallByName(const QString& member, WORD flags, const QVariantList& arguments)
{
    // GetIDsOfNames takes a pointer to writable text, hence the copy.
    std::u16string name(Utf16(member), static_cast<size_t>(member.size()));
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    if (const HRESULT hr = m_object->GetIDsOfNames(IID_NULL, names, 1, 0, &id); FAILED(hr))
        return Failure(hr, QStringLiteral("no member %1").arg(member));
    return Call(id, flags, arguments);
}

QVariantMap CDispatchBridge::Call(DISPID id, WORD flags, const QVariantList& arguments)
{
    if (!m_pageTrusted())
        return Failure(E_ACCESSDENIED, QStringLiteral("the page may not script this object"));
    // Dispatch arguments go last first.
    std::vector<CComVariant> values(static_cast<size_t>(arguments.size()));
    // With three arguments, the first goes to values[2] and the last to values[0]. The message
    // counts from 1, as a script's author would.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (const HRESULT hr = ScriptValueToVariant(arguments[i], &values[values.size() - 1 - static_cast<size_t>(i)]);
            FAILED(hr))
            return Failure(hr, QStringLiteral("argument %1 cannot be passed").arg(i + 1));
    DISPPARAMS params;
    params.rgvarg = values.data();
    params.cArgs = static_cast<UINT>(values.size());
    CComVariant result;
    UINT argError = 0;
    // Lives until the return, so every way out of Invoke lowers the count again.
    const CCallUnderWay underWay;
    if (const HRESULT hr = m_object->Invoke(id, IID_NULL, 0, flags, &params, &result, nullptr, &argError); FAILED(hr))
        return Failure(hr, QStringLiteral("the call failed"));
    return {{QStringLiteral("ok"), true}, {QStringLiteral("value"), VariantToScriptValue(result)}};
}

} // namespace mlt::page_bridge
