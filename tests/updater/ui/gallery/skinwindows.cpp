// The gallery's skin windows: one built from skin XML (skins/gallery.xml) with buttons in each
// look, an option group that picks the tab page, check boxes, a panel whose separator is being
// dragged and rounded corners; and a window whose skin is missing, which shows the failure box.
#include "skinwindows.h"

#include "UIButton.h"
#include "UILayout.h"
#include "UIWindowImplBase.h"
#include "WindowSetup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

using namespace DuiLib;

namespace {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void saveButton(const QString &file, QColor top, QColor bottom, QColor frame)
{
    QImage face = canvas(40, 28);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, 28);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.setBrush(shade);
    p.setPen(QPen(frame, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 39, 27), 6, 6);
    p.end();
    face.save(file);
}

void saveMark(const QString &file, bool round, bool on)
{
    QImage mark = canvas(16, 16);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 110, 170), 1.2));
    p.setBrush(Qt::white);
    if (round)
        p.drawEllipse(QRectF(1, 1, 14, 14));
    else
        p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    if (on) {
        p.setBrush(QColor(46, 110, 190));
        if (round) {
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        } else {
            p.setPen(QPen(QColor(46, 110, 190), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 5)}));
        }
    }
    p.end();
    mark.save(file);
}

// The skin's pictures and its XML, side by side in one folder.
bool writeSkin(const QString &folder)
{
    saveButton(folder + "/btn-normal.png", QColor(96, 160, 232), QColor(40, 104, 190), QColor(24, 76, 150));
    saveButton(folder + "/btn-hot.png", QColor(130, 190, 250), QColor(60, 130, 220), QColor(30, 90, 170));
    saveButton(folder + "/btn-pushed.png", QColor(28, 84, 160), QColor(52, 116, 200), QColor(16, 56, 120));
    saveButton(folder + "/progress.png", QColor(110, 200, 120), QColor(50, 150, 70), QColor(40, 120, 60));
    saveMark(folder + "/check-off.png", false, false);
    saveMark(folder + "/check-on.png", false, true);
    saveMark(folder + "/radio-off.png", true, false);
    saveMark(folder + "/radio-on.png", true, true);
    QFile::remove(folder + "/gallery.xml");
    return QFile::copy(QStringLiteral(SKIN_GALLERY_SKINS) + "/gallery.xml", folder + "/gallery.xml");
}

// A button that shows a look of its own choosing ("showstate" hot or pushed), so that every look
// can be seen at once; the skin names it with a tag the builder hands to the window.
class StateButton : public CButtonUI
{
public:
    void SetAttribute(const wchar_t *name, const wchar_t *value) override
    {
        if (CUIString(name) != L"showstate") {
            CButtonUI::SetAttribute(name, value);
            return;
        }
        m_uButtonState |= CUIString(value) == L"pushed" ? UINT(UISTATE_PUSHED | UISTATE_HOT) : UINT(UISTATE_HOT);
    }
};

class GallerySkinWindow : public WindowImplBase
{
    UI_DECLARE_NOTIFY_MAP()
public:
    explicit GallerySkinWindow(const wchar_t *skin)
        : m_skin(skin)
    {
    }
    CControlUI *CreateCustomControl(const wchar_t *tag) override
    {
        return CUIString(tag) == L"StateButton" ? new StateButton : nullptr;
    }
    void OnLastMessage(HWND window) override
    {
        WindowImplBase::OnLastMessage(window);
        PostQuitMessage(0);
    }
    void onPage(UINotify &msg)
    {
        const CUIString name = msg.pSender->GetName();
        auto *pages = static_cast<CTabLayoutUI *>(m_manager.FindControl(L"pages"));
        if (pages && name.Left(4) == L"page" && msg.pSender->QueryKind(L"Option")
            && static_cast<COptionUI *>(msg.pSender)->IsSelected())
            pages->SelectTab(name.GetAt(4) - L'0');
    }
    // Presses on the panel's separator and drags it 70 pixels, holding the button.
    void dragSeparator()
    {
        auto *panel = static_cast<CSeparatedLayoutUI *>(m_manager.FindControl(L"panel"));
        if (!panel)
            return;
        const RECT sep = panel->GetSeparatorRect(false);
        POINT p {(sep.left + sep.right) / 2, (sep.top + sep.bottom) / 2};
        ClientToScreen(m_hWnd, &p);
        platform::windows::injectMouseMove(p);
        platform::windows::injectMouseButton(VK_LBUTTON, true, p);
        platform::windows::injectMouseMove(POINT {p.x + 40, p.y});
        platform::windows::injectMouseMove(POINT {p.x + 70, p.y});
    }

protected:
    LPCWSTR WindowClassName() const override { return L"GallerySkinWindow"; }
    CUIString SkinFolder() override { return L""; }
    CUIString SkinFile() override { return m_skin; }

private:
    CUIString m_skin;
};

UI_BEGIN_NOTIFY_MAP(GallerySkinWindow, WindowImplBase)
UI_NOTIFY(L"selectchanged", onPage)
UI_END_NOTIFY_MAP()

} // namespace

int runSkinWindowGallery(bool failure)
{
    QTemporaryDir folder;
    if (!writeSkin(folder.path()))
        return 2;
    CWindowManagerUI::SetResourceFolder(QDir::toNativeSeparators(folder.path() + "/").toStdWString().c_str());
    GallerySkinWindow window(failure ? L"missing.xml" : L"gallery.xml");
    window.Create(nullptr, L"Skin window", WS_POPUP, 0, 0, 0, 0, 0);
    window.CenterWindow();
    window.ShowWindow();
    UpdateWindow(window.GetWindowHandle());
    window.dragSeparator();
    CWindowManagerUI::MessageLoop();
    return 0;
}
