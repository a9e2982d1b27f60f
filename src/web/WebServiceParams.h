#pragma once
// Building the parameter struct of a service call: the members every method sends first, and list members.

#include "XmlRpcVariant.h"

#include <vector>

// "ver": the client's protocol version.
XmlRpc::XmlRpcVariant VersionParams();
// "ver" and "authstring": what every signed-in method sends.
XmlRpc::XmlRpcVariant SignedParams();

// The array member of that name, one element per item in list order; an empty list sends no member.
template <typename Item, typename WriteElement>
void SetArrayMember(
    XmlRpc::XmlRpcVariant& params, const char* name, const std::vector<Item>& items, WriteElement writeElement)
{
    int index = 0;
    for (const Item& item : items)
        writeElement(params.member(name).element(index++), item);
}
