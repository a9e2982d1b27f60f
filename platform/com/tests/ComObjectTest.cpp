/*
 * Exercises the lifetime and identity of COM objects through a small test class, created both
 * directly and through its class object. Two globals carry information in and out: one sets the
 * outcome of construction, the other counts final releases. The fixture resets both before each
 * test and checks afterwards that the module's lock count is back to zero, so a leaked reference
 * fails the test. The module singleton at the end supplies the object map in which class objects
 * are looked up.
 */
#include "ComObject.h"
#include "DataObject.h"
#include "DispatchImpl.h"
#include "TestServerTypes.h"

#include <gtest/gtest.h>

namespace {

// Global because the object itself is gone by the time a test wants to know whether FinalRelease
// ran.
int g_finalReleases = 0;
// What FinalConstruct returns next, which lets a test make creation fail.
HRESULT g_finalConstructResult = S_OK;

// The member list is empty because no test here calls through Invoke.
constexpr InterfaceInfo kNoMembers{IID_ITestGreeter, u"ITestGreeter", u"", TYPEFLAG_FDUAL, {}};

// An object with a dual interface and a second interface.
class CThing : public CComObjectRootEx, public IDispatchImpl<ITestGreeter, kNoMembers>, public IDataObject {
public:
    using ComMap = ::ComMap<ComMapEntry<ITestGreeter>, ComMapEntry<IDispatch, ITestGreeter>, ComMapEntry<IDataObject>>;

    static const CLSID& GetObjectCLSID() { return CLSID_TestGreeter; }
    static HRESULT UpdateRegistry(BOOL) { return S_OK; }

    HRESULT FinalConstruct() { return g_finalConstructResult; }
    void FinalRelease() { ++g_finalReleases; }

    // The interface methods are stubs: the tests look at pointers, reference counts and the
    // results of creation.
    HRESULT Greet(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetLiveCount(LONG*) override { return E_NOTIMPL; }
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
};

constexpr ObjectMapEntry kObjectMap[] = {ObjectEntry<CThing>()};

class ComObjectTest : public testing::Test {
protected:
    ComObjectTest()
    {
        g_finalReleases = 0;
        g_finalConstructResult = S_OK;
    }
    // Runs after the test body's smart pointers are destroyed, so a nonzero count means that an
    // object or a server lock outlived the test.
    ~ComObjectTest() override { EXPECT_EQ(GetComModule().GetLockCount(), 0); }
};

TEST_F(ComObjectTest, InterfacesComeFromTheMapWithOneIdentity)
{
    CComPtr<ITestGreeter> greeter;
    ASSERT_EQ(CComObject<CThing>::CreateInstance(IID_ITestGreeter, greeter.ReceiveVoid()), S_OK);

    CComPtr<IDispatch> dispatch;
    CComPtr<IDataObject> data;
    CComPtr<IUnknown> viaGreeter;
    CComPtr<IUnknown> viaData;
    ASSERT_EQ(greeter.QueryInterface(dispatch), S_OK);
    ASSERT_EQ(greeter.QueryInterface(data), S_OK);
    ASSERT_EQ(greeter.QueryInterface(viaGreeter), S_OK);
    ASSERT_EQ(data.QueryInterface(viaData), S_OK);
    // ITestGreeter derives from IDispatch, so both interfaces must be answered with the same
    // pointer.
    EXPECT_EQ(static_cast<IDispatch*>(greeter.p), dispatch.p);
    // COM identity: asking for IUnknown gives one pointer per object, here reached from two
    // different base classes.
    EXPECT_EQ(viaGreeter.p, viaData.p);

    CComPtr<IClassFactory> notThere;
    EXPECT_EQ(greeter.QueryInterface(notThere), E_NOINTERFACE);
    EXPECT_EQ(notThere.p, nullptr);
    EXPECT_EQ(greeter->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
}

TEST_F(ComObjectTest, AnObjectLocksTheModuleUntilItsLastRelease)
{
    ITestGreeter* greeter = nullptr;
    // A raw pointer is used so that the test alone decides when each reference is taken and
    // dropped.
    ASSERT_EQ(CComObject<CThing>::CreateInstance(IID_ITestGreeter, reinterpret_cast<void**>(&greeter)), S_OK);
    EXPECT_EQ(GetComModule().GetLockCount(), 1);
    EXPECT_EQ(GetComModule().CanUnloadNow(), S_FALSE);
    // Creation leaves one reference, so AddRef reports 2 and the two releases report 1 and 0.
    EXPECT_EQ(greeter->AddRef(), 2u);
    EXPECT_EQ(greeter->Release(), 1u);
    EXPECT_EQ(g_finalReleases, 0);
    EXPECT_EQ(greeter->Release(), 0u);
    EXPECT_EQ(g_finalReleases, 1);
    EXPECT_EQ(GetComModule().CanUnloadNow(), S_OK);
}

TEST_F(ComObjectTest, FailedConstructionOrMissingInterfaceLeavesNothingBehind)
{
    // Starts out non-null, pointing at itself, so the null checks below prove that a failed call
    // clears its output.
    void* result = &result;
    g_finalConstructResult = E_OUTOFMEMORY;
    EXPECT_TRUE(FAILED(CComObject<CThing>::CreateInstance(IID_ITestGreeter, &result)));
    EXPECT_EQ(result, nullptr);

    g_finalConstructResult = S_OK;
    EXPECT_EQ(CComObject<CThing>::CreateInstance(IID_IClassFactory, &result), E_NOINTERFACE);
    EXPECT_EQ(result, nullptr);
    // Both attempts ended in FinalRelease: the one whose FinalConstruct failed and the one that
    // lacked the interface.
    EXPECT_EQ(g_finalReleases, 2);

    CComPtr<IUnknown> outer;
    ASSERT_EQ(CComObject<CThing>::CreateInstance(IID_IUnknown, outer.ReceiveVoid()), S_OK);
    EXPECT_EQ(CreateComInstance<CThing>(outer, IID_IUnknown, &result), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(result, nullptr);
}

TEST_F(ComObjectTest, TheClassObjectIsMadeOnceAndLocksWhileHeld)
{
    CComPtr<IClassFactory> first;
    CComPtr<IClassFactory> second;
    ASSERT_EQ(GetComModule().GetClassObject(CLSID_TestGreeter, IID_IClassFactory, first.ReceiveVoid()), S_OK);
    ASSERT_EQ(GetComModule().GetClassObject(CLSID_TestGreeter, IID_IClassFactory, second.ReceiveVoid()), S_OK);
    EXPECT_EQ(first.p, second.p);
    // No CThing exists yet; holding the class object is enough to keep the module loaded.
    EXPECT_EQ(GetComModule().CanUnloadNow(), S_FALSE);

    CComPtr<IDataObject> data;
    ASSERT_EQ(first->CreateInstance(nullptr, IID_IDataObject, data.ReceiveVoid()), S_OK);
    first.Release();
    second.Release();
    data.Release();
    EXPECT_EQ(GetComModule().CanUnloadNow(), S_OK);

    CComPtr<IClassFactory> locker;
    ASSERT_EQ(GetComModule().GetClassObject(CLSID_TestGreeter, IID_IClassFactory, locker.ReceiveVoid()), S_OK);
    // The server lock is separate from the factory's references. It survives the release below and
    // needs a matching LockServer(FALSE), which is sent through a newly fetched class object.
    locker->LockServer(TRUE);
    locker.Release();
    EXPECT_EQ(GetComModule().CanUnloadNow(), S_FALSE);
    ASSERT_EQ(GetComModule().GetClassObject(CLSID_TestGreeter, IID_IClassFactory, locker.ReceiveVoid()), S_OK);
    locker->LockServer(FALSE);
    locker.Release();

    void* result = &result;
    // An interface ID serves as a class ID that the object map does not hold.
    EXPECT_EQ(GetComModule().GetClassObject(IID_IDispatch, IID_IClassFactory, &result), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(GetComModule().GetClassObject(CLSID_TestGreeter, IID_IClassFactory, nullptr), E_POINTER);
}

} // namespace

// Placed outside the unnamed namespace to have external linkage. The static is built on the first
// call and shared by all later ones, so a lock left behind would carry over into the next test.
CComModule& GetComModule()
{
    static CComModule module(kObjectMap, nullptr, kObjectMap);
    return module;
}
