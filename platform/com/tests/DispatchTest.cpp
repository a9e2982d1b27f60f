/*
 * Calls a dual interface through IDispatch::Invoke and through its type information, as a script
 * engine would. A constant table ties the dispatch IDs to the methods of IEcho, and IDispatchImpl
 * works from that table to find names, convert arguments and reach CEcho. CEcho records what
 * arrived, so a test can tell a refused call from one that ran. The fixture makes a new object for
 * each test, and its Call helper puts the arguments into the order that Invoke expects.
 */
#include "ComObject.h"
#include "DispatchImpl.h"

#include <gtest/gtest.h>

namespace {

// {6A0B7C11-3D2E-4F50-8A9B-0C1D2E3F4A5B}
constexpr IID IID_IEcho{0x6A0B7C11, 0x3D2E, 0x4F50, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x5B}};

class IEcho : public IDispatch {
public:
    static constexpr const IID& kIid = IID_IEcho;
    virtual HRESULT Repeat(BSTR text, LONG times, BSTR* result) = 0;
    virtual HRESULT GetCalls(SHORT* calls) = 0;
    virtual HRESULT Reset() = 0;

protected:
    // Protected and not virtual: nobody can delete the object through an interface pointer, so its
    // lifetime stays with Release.
    ~IEcho() = default;
};

// IDs, names, call kinds and help texts are given here, while the parameter types follow from the
// method pointers. The name seen by callers may differ from the method's: GetCalls is published as
// the property Calls.
constexpr DispatchMemberInfo kEchoMembers[] = {
    DispatchMember<&IEcho::Repeat>(1, u"Repeat", DISPATCH_METHOD, u"method Repeat"),
    DispatchMember<&IEcho::GetCalls>(2, u"Calls", DISPATCH_PROPERTYGET, u"property Calls"),
    DispatchMember<&IEcho::Reset>(3, u"Reset", DISPATCH_METHOD, u"method Reset"),
};
constexpr InterfaceInfo kEchoInfo{IID_IEcho, u"IEcho", u"IEcho Interface", TYPEFLAG_FDUAL, kEchoMembers};

class CEcho : public CComObjectRootEx, public IDispatchImpl<IEcho, kEchoInfo> {
public:
    using ComMap = ::ComMap<ComMapEntry<IEcho>, ComMapEntry<IDispatch, IEcho>>;

    // Counts every call, even one that fails. A null text gives a null result. With a negative
    // count the loop does not run, so the method returns E_INVALIDARG and still hands out an empty
    // string.
    HRESULT Repeat(BSTR text, LONG times, BSTR* result) override
    {
        ++m_calls;
        m_sawNull = text == nullptr;
        std::u16string repeated;
        for (LONG i = 0; i < times; ++i)
            repeated += CComBSTR(text).View();
        *result = text ? CComBSTR(repeated).Detach() : nullptr;
        return times < 0 ? E_INVALIDARG : S_OK;
    }
    HRESULT GetCalls(SHORT* calls) override
    {
        *calls = m_calls;
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_calls = 0;
        return S_OK;
    }

    SHORT m_calls = 0;
    // Tells whether the last Repeat got a null pointer; an empty string leaves it false.
    bool m_sawNull = false;
};

class DispatchTest : public testing::Test {
protected:
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    DispatchTest() { EXPECT_EQ(CComObject<CEcho>::CreateInstance(IID_IDispatch, m_dispatch.ReceiveVoid()), S_OK); }

    // Calls with the arguments in reading order.
    HRESULT Call(DISPID id, WORD flags, std::vector<CComVariant> args, VARIANT* result, UINT* argError = nullptr)
    {
        // DISPPARAMS lists arguments from last to first, so {text, times} is passed as {times,
        // text}. Error indexes returned through argError count in that reversed order too.
        std::reverse(args.begin(), args.end());
        DISPPARAMS params;
        // Passing the vector as a VARIANT array works only while CComVariant adds no data members
        // of its own.
        params.rgvarg = args.data();
        params.cArgs = static_cast<UINT>(args.size());
        return m_dispatch->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, argError);
    }

    // Gets from the dispatch pointer to the C++ object. The casts are valid because ComMap answers
    // IDispatch through the IEcho base; a different map entry would break them.
    CEcho& Echo() { return static_cast<CEcho&>(*static_cast<IEcho*>(m_dispatch.p)); }

    CComPtr<IDispatch> m_dispatch;
};

TEST_F(DispatchTest, NamesMapToDispatchIdsWithoutCase)
{
    const char16_t* names[] = {u"rePEAT"};
    DISPID id = 0;
    EXPECT_EQ(m_dispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    names[0] = u"Missing";
    EXPECT_EQ(m_dispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // The first parameter is reserved and must be IID_NULL.
    EXPECT_EQ(
        m_dispatch->GetIDsOfNames(IID_IDispatch, const_cast<LPOLESTR*>(names), 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, ArgumentsAreConvertedAndTheResultReturned)
{
    CComVariant result;
    // The text "3" is converted to the LONG that Repeat takes, giving three copies of "ab".
    ASSERT_EQ(Call(1, DISPATCH_METHOD, {CComVariant(u"ab"), CComVariant(u"3")}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(CComBSTR(result.bstrVal).View(), u"ababab");

    // Here the number 12 becomes the text "12", and the SHORT is widened to a LONG.
    ASSERT_EQ(Call(1, DISPATCH_METHOD, {CComVariant(LONG{12}), CComVariant(SHORT{2})}, &result), S_OK);
    EXPECT_EQ(CComBSTR(result.bstrVal).View(), u"1212");

    // Callers that cannot tell a method from a property read send both flags, and the getter has
    // to accept the pair.
    ASSERT_EQ(Call(2, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 2);

    EXPECT_EQ(Call(3, DISPATCH_METHOD, {}, nullptr), S_OK);
    EXPECT_EQ(Echo().m_calls, 0);
}

TEST_F(DispatchTest, ANullStringArrivesAsNull)
{
    CComVariant result;
    ASSERT_EQ(
        Call(1, DISPATCH_METHOD, {CComVariant(static_cast<const OLECHAR*>(nullptr)), CComVariant(LONG{1})}, &result),
        S_OK);
    EXPECT_TRUE(Echo().m_sawNull);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(result.bstrVal, nullptr);

    // An empty variant, unlike a null string, is converted to an empty string, so the method gets
    // a non-null pointer.
    ASSERT_EQ(Call(1, DISPATCH_METHOD, {CComVariant(), CComVariant(LONG{1})}, &result), S_OK);
    EXPECT_FALSE(Echo().m_sawNull);
}

TEST_F(DispatchTest, BadCallsAreRefusedBeforeTheMethodRuns)
{
    CComVariant result;
    UINT argError = 99;
    // VT_NULL is set by hand on a plain VARIANT and copied into the wrapper, because it must stay
    // distinct from the empty variant, which does convert to a string.
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    CComVariant nullArgument;
    VariantCopy(&nullArgument, &null);

    EXPECT_EQ(Call(1, DISPATCH_METHOD, {CComVariant(u"a")}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(
        Call(1, DISPATCH_METHOD, {CComVariant(u"a"), CComVariant(u"x")}, &result, &argError), DISP_E_TYPEMISMATCH);
    // "x" is the last argument in reading order and so has index 0; the null text below comes
    // first and has index 1.
    EXPECT_EQ(argError, 0u);
    EXPECT_EQ(Call(1, DISPATCH_METHOD, {nullArgument, CComVariant(LONG{1})}, &result, &argError), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 1u);
    EXPECT_EQ(Call(2, DISPATCH_PROPERTYPUT, {}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(7, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);

    // One argument, passed by name. Reset takes no parameters, yet the error is about the name, so
    // that check comes before the parameter count.
    DISPID named = 0;
    CComVariant argument(u"a");
    DISPPARAMS params{&argument, &named, 1, 1};
    EXPECT_EQ(
        m_dispatch->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), DISP_E_NONAMEDARGS);
    // Still zero, so none of the refused calls reached CEcho.
    EXPECT_EQ(Echo().m_calls, 0);

    // A method's failure comes back unchanged, without a result.
    EXPECT_EQ(Call(1, DISPATCH_METHOD, {CComVariant(u"a"), CComVariant(LONG{-1})}, &result), E_INVALIDARG);
    // Repeat handed out an empty string along with its error, and Invoke must not pass that on.
    EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST_F(DispatchTest, TypeInformationDescribesAndCallsTheInterface)
{
    UINT count = 0;
    EXPECT_EQ(m_dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    CComPtr<ITypeInfo> info;
    // There is a single type description, so 0 is the only valid index.
    EXPECT_EQ(m_dispatch->GetTypeInfo(1, 0, info.Receive()), DISP_E_BADINDEX);
    ASSERT_EQ(m_dispatch->GetTypeInfo(0, 0, info.Receive()), S_OK);

    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, IID_IEcho);
    EXPECT_EQ(attributes->cFuncs, 3);
    EXPECT_EQ(attributes->wTypeFlags, TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attributes);

    CComBSTR name;
    CComBSTR help;
    // MEMBERID_NIL asks about the interface itself instead of one of its members.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Receive(), help.Receive(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.View(), u"IEcho");
    EXPECT_EQ(help.View(), u"IEcho Interface");
    ASSERT_EQ(info->GetDocumentation(2, name.Receive(), help.Receive(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.View(), u"Calls");
    EXPECT_EQ(info->GetDocumentation(9, name.Receive(), nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);

    CComVariant result;
    IEcho* echo = static_cast<IEcho*>(m_dispatch.p);
    // Even a getter without arguments needs a DISPPARAMS; an empty one is enough, as the next call
    // shows.
    EXPECT_EQ(info->Invoke(echo, 2, DISPATCH_PROPERTYGET, nullptr, &result, nullptr, nullptr), E_INVALIDARG);
    DISPPARAMS none;
    ASSERT_EQ(info->Invoke(echo, 2, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.iVal, 0);
}

} // namespace
