#pragma once
// The user's friends on the service, and a message to some of them.

#include "CString.h"

#include <cstdint>
#include <vector>

struct FriendInfo {
    static constexpr int kNameLength = 60;

    std::int32_t friendId = 0; // the friend's user id on the service
    CString name;
    bool flag = false; // for the friend views
    std::vector<std::int32_t> items; // for the friend views
};

struct FriendMessage {
    CString subject;
    CString content;
    std::vector<std::int32_t> friends; // the addressees' ids, in the order chosen
};
