#pragma once
// Message maps: each window class lists the messages it handles and the member functions that handle them;
// a message goes to the first entry for it in the class's map or in a base class's map, else to the default
// handling. The entries themselves (ON_WM_PAINT() ...) are in MessageMap.h.

#include "Object.h"
#include "WinTypes.h"

class CCmdTarget;

// Command notification codes of OnCmdMsg: a command being carried out, or a user-interface object (a menu item,
// a bar's button) asking whether its command is enabled, checked and what it reads (pExtra is its CCmdUI).
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Filled by OnCmdMsg instead of running the handler: who would handle the command.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// One message as it arrives at a handler.
struct MessageParams {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

using AFX_PMSG = LRESULT (*)(CCmdTarget& target, const MessageParams& params);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_xxx; WM_COMMAND and WM_NOTIFY with a notification code and a range of ids
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AFX_PMSG pfn; // null ends the map
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    // Runs the handler of a command (WM_COMMAND id and notification code, or CN_UPDATE_COMMAND_UI with the
    // CCmdUI in pExtra); FALSE when the map has none. With pHandlerInfo it only finds the handler.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr);
    // Runs the handler of a window message that the map names (ON_MESSAGE and its kind), for a target that is no
    // window: the window that holds it hands the message on; FALSE when the map has none.
    BOOL OnTargetMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry for the message (for WM_COMMAND and WM_NOTIFY also the code and id, for their reflected
    // forms the code) in this class's maps; null if none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, 0, nullptr                                                                                            \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, messageEntries};                           \
    return &messageMap;                                                                                                \
    }
