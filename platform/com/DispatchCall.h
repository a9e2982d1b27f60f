#pragma once
// Calls an interface method from a dispatch call: the arguments arrive as variants, last first, and are
// converted to the method's parameter types; a last pointer parameter is the method's result value, returned in
// the call's result variant. Parameter types: BSTR, LONG and SHORT in, BSTR*, LONG* and SHORT* out.

#include "Dispatch.h"

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace mlt::com {

template <typename T>
struct DispatchInParameter;
template <>
struct DispatchInParameter<BSTR> {
    static constexpr VARTYPE kType = VT_BSTR;
    static BSTR From(const VARIANT& value) { return value.bstrVal; }
};
template <>
struct DispatchInParameter<LONG> {
    static constexpr VARTYPE kType = VT_I4;
    static LONG From(const VARIANT& value) { return value.lVal; }
};
template <>
struct DispatchInParameter<SHORT> {
    static constexpr VARTYPE kType = VT_I2;
    static SHORT From(const VARIANT& value) { return value.iVal; }
};

template <typename T>
struct DispatchOutParameter;
template <>
struct DispatchOutParameter<BSTR*> {
    using Value = BSTR;
    static void Store(Value value, VARIANT& result)
    {
        result.vt = VT_BSTR;
        result.bstrVal = value;
    }
    static void Discard(Value value) { SysFreeString(value); }
};
template <>
struct DispatchOutParameter<LONG*> {
    using Value = LONG;
    static void Store(Value value, VARIANT& result)
    {
        result.vt = VT_I4;
        result.lVal = value;
    }
    static void Discard(Value) {}
};
template <>
struct DispatchOutParameter<SHORT*> {
    using Value = SHORT;
    static void Store(Value value, VARIANT& result)
    {
        result.vt = VT_I2;
        result.iVal = value;
    }
    static void Discard(Value) {}
};

// Converts the in arguments to their parameter kinds; on a mismatch argError names the failing argument.
template <size_t Count>
HRESULT ConvertDispatchArguments(const DISPPARAMS& params, const std::array<VARTYPE, Count>& kinds,
    std::array<CComVariant, Count>& converted, UINT* argError)
{
    for (size_t i = 0; i < Count; ++i) {
        const UINT position = static_cast<UINT>(Count - 1 - i);
        if (const HRESULT hr = VariantChangeType(&converted[i], &params.rgvarg[position], 0, kinds[i]); FAILED(hr)) {
            if (argError)
                *argError = position;
            return hr;
        }
    }
    return S_OK;
}

// Whether a parameter type is a result (a pointer to a value; a BSTR is a pointer too, but an in parameter).
template <typename T>
constexpr bool kIsDispatchResult = false;
template <>
inline constexpr bool kIsDispatchResult<BSTR*> = true;
template <>
inline constexpr bool kIsDispatchResult<LONG*> = true;
template <>
inline constexpr bool kIsDispatchResult<SHORT*> = true;

template <typename... Parameters>
constexpr bool LastIsResult()
{
    if constexpr (sizeof...(Parameters) == 0)
        return false;
    else
        return kIsDispatchResult<std::tuple_element_t<sizeof...(Parameters) - 1, std::tuple<Parameters...>>>;
}

template <typename Class, typename... Parameters>
struct DispatchMethodCall {
    using Object = Class;
    using Method = HRESULT (Class::*)(Parameters...);
    using ParameterTuple = std::tuple<Parameters...>;
    static constexpr size_t kCount = sizeof...(Parameters);
    static constexpr bool kHasResult = LastIsResult<Parameters...>();
    static constexpr size_t kInCount = kHasResult ? kCount - 1 : kCount;

    template <size_t... In>
    static HRESULT Call(Class& object, Method method, const std::array<CComVariant, kInCount>& in, VARIANT* result,
        std::index_sequence<In...>)
    {
        if constexpr (kHasResult) {
            using Out = DispatchOutParameter<std::tuple_element_t<kCount - 1, ParameterTuple>>;
            typename Out::Value value{};
            const HRESULT hr = (object.*method)(
                DispatchInParameter<std::tuple_element_t<In, ParameterTuple>>::From(in[In])..., &value);
            if (SUCCEEDED(hr) && result)
                Out::Store(value, *result);
            else
                Out::Discard(value);
            return hr;
        } else {
            return (object.*method)(DispatchInParameter<std::tuple_element_t<In, ParameterTuple>>::From(in[In])...);
        }
    }

    template <size_t... In>
    static constexpr std::array<VARTYPE, kInCount> Kinds(std::index_sequence<In...>)
    {
        return {DispatchInParameter<std::tuple_element_t<In, ParameterTuple>>::kType...};
    }

    static HRESULT Invoke(Class& object, Method method, DISPPARAMS* params, VARIANT* result, UINT* argError)
    {
        if (!params)
            return E_INVALIDARG;
        if (params->cNamedArgs)
            return DISP_E_NONAMEDARGS;
        if (params->cArgs != kInCount)
            return DISP_E_BADPARAMCOUNT;
        constexpr auto kInIndexes = std::make_index_sequence<kInCount>();
        std::array<CComVariant, kInCount> in;
        if (const HRESULT hr = ConvertDispatchArguments(*params, Kinds(kInIndexes), in, argError); FAILED(hr))
            return hr;
        if (result)
            VariantClear(result);
        return Call(object, method, in, result, kInIndexes);
    }
};

template <typename Class, typename... Parameters>
DispatchMethodCall<Class, Parameters...> DeduceDispatchCall(HRESULT (Class::*)(Parameters...));

// The dispatch entry of a method of Interface; target is the object's Interface pointer.
template <auto Method>
HRESULT InvokeDispatchMethod(void* target, DISPPARAMS* params, VARIANT* result, UINT* argError)
{
    using Call = decltype(DeduceDispatchCall(Method));
    return Call::Invoke(*static_cast<typename Call::Object*>(target), Method, params, result, argError);
}

} // namespace mlt::com
