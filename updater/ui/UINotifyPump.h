// Routes a skin window's notifications to member handlers through per-class notification maps:
// a class declares its map with the UI_*_NOTIFY_MAP macros below, naming a notification type,
// optionally the sending control's name, and the handler; the maps of its bases are asked next.
#pragma once

#include "UIManager.h"
#include "UIString.h"
#include "UIStringMap.h"

namespace DuiLib {

class CNotifyPump;

// Kind 1 handlers take (wParam, lParam); kind 2 handlers take the notification.
enum UINotifyHandlerKind { UINOTIFY_END = 0, UINOTIFY_PARAMS = 1, UINOTIFY_RECORD = 2 };

using UINotifyParamsHandler = LRESULT (CNotifyPump::*)(WPARAM, LPARAM);
using UINotifyRecordHandler = void (CNotifyPump::*)(UINotify &);

struct UINotifyMapEntry
{
    const wchar_t *sType;
    // Empty: any sender.
    const wchar_t *sControlName;
    int nKind;
    UINotifyParamsHandler pParamsHandler;
    UINotifyRecordHandler pRecordHandler;
};

struct UINotifyMap
{
    const UINotifyMap *(*pBaseMap)();
    // Ended by an entry of kind UINOTIFY_END.
    const UINotifyMapEntry *pEntries;
};

class CNotifyPump
{
public:
    CNotifyPump();
    virtual ~CNotifyPump();
    CNotifyPump(const CNotifyPump &) = delete;
    CNotifyPump &operator=(const CNotifyPump &) = delete;

    // A pump that sees first the notifications naming the virtual window `name` (compared
    // without regard to case). The pump stays the caller's.
    bool AddVirtualWnd(const wchar_t *name, CNotifyPump *pump);
    bool RemoveVirtualWnd(const wchar_t *name);

    void PumpNotification(UINotify &msg);
    // False when no map of the class or its bases has an entry for the notification.
    bool DispatchThroughMaps(UINotify &msg);

    static const UINotifyMap *ClassNotifyMap();

protected:
    virtual const UINotifyMap *NotifyMap() const;

private:
    CUIStringMap m_virtualWnds;
};

} // namespace DuiLib

// In the class body.
#define UI_DECLARE_NOTIFY_MAP()                                                                                        \
public:                                                                                                                \
    static const ::DuiLib::UINotifyMap *ClassNotifyMap();                                                              \
                                                                                                                       \
protected:                                                                                                             \
    const ::DuiLib::UINotifyMap *NotifyMap() const override;

// In the source file: UI_BEGIN_NOTIFY_MAP(Class, Base) entries... UI_END_NOTIFY_MAP(Class)
#define UI_BEGIN_NOTIFY_MAP(theClass, baseClass)                                                                       \
    const ::DuiLib::UINotifyMap *theClass::NotifyMap() const                                                           \
    {                                                                                                                  \
        return theClass::ClassNotifyMap();                                                                             \
    }                                                                                                                  \
    const ::DuiLib::UINotifyMap *theClass::ClassNotifyMap()                                                            \
    {                                                                                                                  \
        using ThisClass = theClass;                                                                                    \
        static const ::DuiLib::UINotifyMap *(*const base)() = &baseClass::ClassNotifyMap;                              \
        static const ::DuiLib::UINotifyMapEntry entries[] = {

// A handler void (UINotify &) for notifications of `type` from any sender.
#define UI_NOTIFY(type, handler)                                                                                       \
    {type, L"", ::DuiLib::UINOTIFY_RECORD, nullptr, static_cast<::DuiLib::UINotifyRecordHandler>(&ThisClass::handler)},
// A handler void (UINotify &) for notifications of `type` from the control named `name`.
#define UI_NOTIFY_CONTROL(type, name, handler)                                                                         \
    {type, name, ::DuiLib::UINOTIFY_RECORD, nullptr, static_cast<::DuiLib::UINotifyRecordHandler>(&ThisClass::handler)},
// A handler LRESULT (WPARAM, LPARAM); an empty `name` takes any sender.
#define UI_NOTIFY_PARAMS(type, name, handler)                                                                          \
    {type, name, ::DuiLib::UINOTIFY_PARAMS, static_cast<::DuiLib::UINotifyParamsHandler>(&ThisClass::handler), nullptr},

#define UI_END_NOTIFY_MAP()                                                                                            \
    {                                                                                                                  \
        nullptr, nullptr, ::DuiLib::UINOTIFY_END, nullptr, nullptr                                                     \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const ::DuiLib::UINotifyMap map {base, entries};                                                            \
    return &map;                                                                                                       \
    }
