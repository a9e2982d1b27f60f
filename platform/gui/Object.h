/*
 * Gives each participating class one static record that points to the record of its base, so the
 * records form a chain ending at CObject. A virtual function leads from an object to the record of
 * its actual class, and IsKindOf walks the chain from there. The macros come in pairs: DECLARE_ in
 * the class body and the matching IMPLEMENT_ in one source file.
 */
#pragma once
// The framework's root object with its run-time class information, so that code can ask what an object is.

#include "WinTypes.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    // Null only at the root, which is what ends the walk in IsDerivedFrom.
    const CRuntimeClass* m_pBaseClass;
    // Set for classes made by their run-time class (DECLARE_DYNCREATE): a new object of the default constructor.
    CObject* (*m_pfnCreateObject)() = nullptr;

    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // A new object of the class, owned by the caller; null for a class that cannot be made this way.
    CObject* CreateObject() const;
};

class CObject {
public:
    // Virtual because CreateObject hands out a CObject pointer, through which the owner deletes
    // the object.
    virtual ~CObject() = default;
    // A class without one of the macros inherits this from its base and so reports itself as the
    // base.
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
};

// Pastes the name onto the word class: RUNTIME_CLASS(CWnd) is &CWnd::classCWnd. The name must
// therefore be given without a namespace.
#define RUNTIME_CLASS(className) (&className::class##className)

// Leaves the class body in its public section, so an access specifier should follow if the next
// members are not public.
#define DECLARE_DYNAMIC(className)                                                                                     \
public:                                                                                                                \
    static const CRuntimeClass class##className;                                                                       \
    const CRuntimeClass* GetRuntimeClass() const override;

// The base must have a record of its own. The creation function stays null, so CreateObject gives
// null for such a class.
#define IMPLEMENT_DYNAMIC(className, baseClassName)                                                                    \
    const CRuntimeClass className::class##className = {#className, RUNTIME_CLASS(baseClassName)};                      \
    const CRuntimeClass* className::GetRuntimeClass() const                                                            \
    {                                                                                                                  \
        return RUNTIME_CLASS(className);                                                                               \
    }

// Already contains DECLARE_DYNAMIC, so a class uses one or the other.
#define DECLARE_DYNCREATE(className)                                                                                   \
    DECLARE_DYNAMIC(className)                                                                                         \
    static CObject* CreateObject();

// The class needs a default constructor and must not be abstract. The object comes from new and
// belongs to the caller.
#define IMPLEMENT_DYNCREATE(className, baseClassName)                                                                  \
    CObject* className::CreateObject()                                                                                 \
    {                                                                                                                  \
        return new className; /* NOLINT(bugprone-macro-parentheses): a class name */                                   \
    }                                                                                                                  \
    const CRuntimeClass className::class##className                                                                    \
        = {#className, RUNTIME_CLASS(baseClassName), &className::CreateObject};                                        \
    const CRuntimeClass* className::GetRuntimeClass() const                                                            \
    {                                                                                                                  \
        return RUNTIME_CLASS(className);                                                                               \
    }
