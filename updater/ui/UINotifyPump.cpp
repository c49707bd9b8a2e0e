/*
 * Finds the handler for a notification and calls it. PumpNotification first offers the message to
 * the pump registered for its virtual window, and falls back to its own maps when there is none or
 * that pump has no matching entry. DispatchThroughMaps starts at the map of the object's own
 * class, moves on through the bases and stops at the first map with a match. Virtual window names
 * are lowered both when stored and when looked up.
 */
#include "UINotifyPump.h"

#include <cwchar>

namespace DuiLib {

namespace {

CUIString lowered(const wchar_t *name)
{
    CUIString key(name ? name : L"");
    key.MakeLower();
    return key;
}

// The first entry of the type naming the sender, else the last of the type that names no one.
const UINotifyMapEntry *entryFor(const UINotifyMap *map, const UINotify &msg, const CUIString &sender)
{
    const UINotifyMapEntry *anySender = nullptr;
    for (const UINotifyMapEntry *e = map->pEntries; e && e->nKind != UINOTIFY_END; ++e) {
        if (msg.sType != e->sType)
            continue;
        // An unnamed sender equals an empty control name, so it takes the first any-sender entry,
        // not the last.
        if (sender == e->sControlName)
            return e;
        if (!*e->sControlName)
            anySender = e;
    }
    return anySender;
}

} // namespace

CNotifyPump::CNotifyPump() = default;

CNotifyPump::~CNotifyPump() = default;

const UINotifyMap *CNotifyPump::ClassNotifyMap()
{
    static const UINotifyMapEntry entries[] = {{nullptr, nullptr, UINOTIFY_END, nullptr, nullptr}};
    static const UINotifyMap map {nullptr, entries};
    return &map;
}

const UINotifyMap *CNotifyPump::NotifyMap() const
{
    return ClassNotifyMap();
}

bool CNotifyPump::AddVirtualWnd(const wchar_t *name, CNotifyPump *pump)
{
    // The map keeps the bare pointer, so a name has to be removed before its pump is destroyed.
    const CUIString key = lowered(name);
    if (key.IsEmpty() || !pump || m_virtualWnds.Find(key))
        return false;
    return m_virtualWnds.Insert(key, pump);
}

bool CNotifyPump::RemoveVirtualWnd(const wchar_t *name)
{
    return m_virtualWnds.Remove(lowered(name));
}

void CNotifyPump::PumpNotification(UINotify &msg)
{
    if (!msg.sVirtualWnd.IsEmpty()) {
        // Only the other pump's maps are asked; virtual windows registered on that pump are not
        // consulted.
        auto *pump = static_cast<CNotifyPump *>(m_virtualWnds.Find(lowered(msg.sVirtualWnd)));
        if (pump && pump->DispatchThroughMaps(msg))
            return;
    }
    DispatchThroughMaps(msg);
}

bool CNotifyPump::DispatchThroughMaps(UINotify &msg)
{
    const CUIString sender = msg.pSender ? msg.pSender->GetName() : CUIString();
    for (const UINotifyMap *map = NotifyMap(); map; map = map->pBaseMap ? map->pBaseMap() : nullptr) {
        const UINotifyMapEntry *entry = entryFor(map, msg, sender);
        if (!entry)
            continue;
        if (entry->nKind == UINOTIFY_PARAMS && entry->pParamsHandler)
            (this->*entry->pParamsHandler)(msg.wParam, msg.lParam);
        else if (entry->nKind == UINOTIFY_RECORD && entry->pRecordHandler)
            (this->*entry->pRecordHandler)(msg);
        return true;
    }
    return false;
}

} // namespace DuiLib
