/*
 * Holds a label's text and style and paints them in one of two ways. Normally the base control's
 * text goes through CUIPainter, plain or formatted; with m_bEnableEffect set, a separate text in
 * m_TextValue is drawn through Qt with gradients, an outline and a shadow. GetText, SetText and
 * PaintText choose by that flag. SetAttribute fills the settings from skin attributes, and colours
 * still unset at painting time come from the manager.
 */
#include "UILabel.h"

#include "UIAttribute_p.h"
#include "UIManager.h"
#include "UIRender.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QRectF>

#include <stdexcept>

namespace DuiLib {

CLabelUI::CLabelUI() = default;

CLabelUI::~CLabelUI() = default;

const wchar_t *CLabelUI::GetTypeName() const
{
    return L"LabelUI";
}

void *CLabelUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"Label")
        return this;
    return CControlUI::QueryKind(kind);
}

CUIString CLabelUI::GetText() const
{
    try {
        return m_bEnableEffect ? m_TextValue : CControlUI::GetText();
    } catch (...) {
        // Whatever was thrown is replaced by an error that names the method, so callers see one
        // exception type and lose the original detail.
        throw std::runtime_error("CLabelUI::GetText");
    }
}

void CLabelUI::SetText(const wchar_t *text)
{
    try {
        if (m_bEnableEffect)
            m_TextValue = text;
        else
            CControlUI::SetText(text);
    } catch (...) {
        throw std::runtime_error("CLabelUI::SetText");
    }
}

void CLabelUI::HandleEvent(UIEvent &event)
{
    // Just the flag changes, with no repaint; a derived control that looks different with the
    // focus, such as CEditUI, invalidates itself before passing the event on.
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    CControlUI::HandleEvent(event);
}

void CLabelUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    int v[4] = {0, 0, 0, 0};
    // The words are searched as substrings and applied in the order of this code, not of the
    // value, with later blocks overriding earlier ones. "vcenter" also matches "center". Starting
    // from no flags, "center bottom" ends as DT_CENTER, DT_BOTTOM and DT_SINGLELINE.
    if (n == L"align") {
        const CUIString words(value);
        // DT_LEFT is zero, so left alignment is reached by clearing the other flags.
        if (words.Find(L"left") >= 0)
            m_uTextStyle &= ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (words.Find(L"center") >= 0) {
            m_uTextStyle &= ~DT_RIGHT;
            m_uTextStyle |= DT_CENTER;
        }
        if (words.Find(L"right") >= 0) {
            m_uTextStyle &= ~(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            m_uTextStyle |= DT_RIGHT;
        }
        if (words.Find(L"top") >= 0) {
            m_uTextStyle &= ~(DT_BOTTOM | DT_VCENTER);
            m_uTextStyle |= DT_SINGLELINE;
        }
        if (words.Find(L"vcenter") >= 0) {
            m_uTextStyle &= ~DT_BOTTOM;
            // DrawText honours DT_VCENTER and DT_BOTTOM just for single-line text, hence the extra
            // flag here and under "bottom".
            m_uTextStyle |= DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        }
        if (words.Find(L"bottom") >= 0) {
            m_uTextStyle &= ~DT_VCENTER;
            m_uTextStyle |= DT_BOTTOM | DT_SINGLELINE;
        }
    } else if (n == L"endellipsis") {
        if (attr::isTrue(value))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (n == L"font") {
        SetFont(attr::number(value));
    } else if (n == L"textcolor") {
        SetTextColor(attr::colour(value));
    } else if (n == L"disabledtextcolor") {
        SetDisabledTextColor(attr::colour(value));
    } else if (n == L"textpadding") {
        attr::numbers(value, v, 4);
        SetTextPadding(RECT {v[0], v[1], v[2], v[3]});
    } else if (n == L"showhtml") {
        SetShowHtml(attr::isTrue(value));
    } else if (n == L"enabledeffect") {
        // Switches between the two texts without copying: a text set before this stays in the base
        // control, and GetText then reads m_TextValue.
        m_bEnableEffect = attr::isTrue(value);
    } else if (n == L"rhaa") {
        SetRenderingHint(attr::number(value));
    } else if (n == L"transshadow") {
        m_TransShadow = attr::number(value);
    } else if (n == L"transtext") {
        m_TransText = attr::number(value);
    } else if (n == L"transshadow1") {
        m_TransShadow1 = attr::number(value);
    } else if (n == L"transtext1") {
        m_TransText1 = attr::number(value);
    } else if (n == L"gradientangle") {
        m_GradientAngle = attr::number(value);
    } else if (n == L"enabledstroke") {
        m_EnabledStroke = attr::isTrue(value);
    } else if (n == L"enabledshadow") {
        m_EnabledShadow = attr::isTrue(value);
    } else if (n == L"transstroke") {
        m_TransStroke = attr::number(value);
    } else if (n == L"gradientlength") {
        m_GradientLength = attr::number(value);
    } else if (n == L"shadowoffset") {
        // Two numbers, the distance and then the angle in degrees.
        attr::numbers(value, v, 2);
        SetShadowOffset(v[0], v[1]);
    } else if (n == L"textcolor1") {
        m_dwTextColor2 = attr::colour(value);
    } else if (n == L"textshadowcolora") {
        m_dwTextShadowColorA = attr::colour(value);
    } else if (n == L"textshadowcolorb") {
        m_dwTextShadowColorB = attr::colour(value);
    } else if (n == L"strokecolor") {
        m_dwStrokeColor = attr::colour(value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

SIZE CLabelUI::MeasureSize(SIZE available)
{
    // Without a fixed height, a font 16 pixels high gives 20.
    if (m_cyFixed == 0 && m_pManager) {
        const UIFontInfo *font = m_pManager->FontInfoAt(m_iFont);
        return SIZE {m_cxFixed, (font ? font->tm.tmHeight : 0) + 4};
    }
    return CControlUI::MeasureSize(available);
}

void CLabelUI::takeDefaultColours()
{
    if (!m_pManager)
        return;
    // Zero stands for "not set". The default is stored in the member, so a later change of the
    // manager's default does not reach a label that has already been painted.
    if (m_dwTextColor == 0)
        m_dwTextColor = m_pManager->DefaultTextColor();
    if (m_dwDisabledTextColor == 0)
        m_dwDisabledTextColor = m_pManager->DisabledTextColor();
}

RECT CLabelUI::textArea() const
{
    // Padding comes off all four sides with no lower limit: bounds from 10 to 110 with 4 on both
    // sides give 14 to 106, while padding wider than the control would cross the edges.
    return RECT {m_rcBounds.left + m_rcTextPadding.left, m_rcBounds.top + m_rcTextPadding.top,
        m_rcBounds.right - m_rcTextPadding.right, m_rcBounds.bottom - m_rcTextPadding.bottom};
}

void CLabelUI::PaintText(HDC dc)
{
    // Must come before the branch, since the effect text uses m_dwTextColor as well.
    takeDefaultColours();
    RECT area = textArea();
    if (m_bEnableEffect) {
        paintEffectText(dc, area);
        return;
    }
    // Tested after the effect branch, which draws m_TextValue and does not depend on this text.
    if (m_sText.IsEmpty())
        return;
    const DWORD colour = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    // Text is drawn on a single line even where the "left" or "right" alignment removed that flag
    // from the stored style.
    const UINT style = m_uTextStyle | DT_SINGLELINE;
    if (m_bShowHtml) {
        int links = 0;
        CUIPainter::DrawFormattedText(dc, m_pManager, area, m_sText, colour, nullptr, nullptr, links, style);
    } else {
        CUIPainter::DrawPlainText(dc, m_pManager, area, m_sText, colour, m_iFont, style);
    }
}

namespace {
QColor effectColour(int alpha, DWORD colour)
{
    // Opacity comes from the separate argument, and the colour's own top byte is ignored:
    // 0xFF336699 with alpha 128 gives red 51, green 102, blue 153 at alpha 128. Alpha keeps its
    // low eight bits, so 300 counts as 44.
    return QColor(int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF), alpha & 0xFF);
}

QBrush gradient(const QPointF &from, const QPointF &to, const QColor &first, const QColor &second)
{
    // Tiled, as the effect brushes repeat beyond their two points.
    QLinearGradient g(from, to);
    g.setSpread(QGradient::RepeatSpread);
    g.setColorAt(0, first);
    g.setColorAt(1, second);
    return QBrush(g);
}
} // namespace

void CLabelUI::paintEffectText(HDC dc, const RECT &area)
{
    LOGFONTW font {};
    HFONT handle = m_pManager ? m_pManager->FontHandleAt(m_iFont) : nullptr;
    // If the manager has no such font or its description cannot be read, the font currently
    // selected in the device context is described instead.
    if (!handle || GetObjectW(handle, sizeof font, &font) == 0)
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);

    const QRectF box(area.left, area.top, area.right - area.left, area.bottom - area.top);
    const QRectF shadowBox = box.translated(m_ShadowOffsetX, m_ShadowOffsetY);
    // A gradient length of 0 means the height of the text box.
    const qreal length = m_GradientLength != 0 ? m_GradientLength : box.height();
    // m_GradientAngle is used as a horizontal distance, not as degrees: 0 gives a vertical
    // gradient, while 40 with a length of 20 runs from (40, 0) to (0, 20).
    const QPointF start(m_GradientAngle, 0);
    // A second colour of 0xFFFFFFFF counts as not set, so the first one serves at both ends and
    // just the two opacities can differ. The text brush follows the same rule.
    const QBrush shadowBrush = gradient(start, QPointF(0, length), effectColour(m_TransShadow, m_dwTextShadowColorA),
        effectColour(m_TransShadow1, m_dwTextShadowColorB != 0xFFFFFFFF ? m_dwTextShadowColorB : m_dwTextShadowColorA));
    const QBrush textBrush = gradient(start, QPointF(0, length), effectColour(m_TransText, m_dwTextColor),
        effectColour(m_TransText1, m_dwTextColor2 != 0xFFFFFFFF ? m_dwTextColor2 : m_dwTextColor));

    // 1 centres and 2 aligns right or to the bottom; other values mean left or top. The flags in
    // m_uTextStyle play no part in effect text.
    int alignment = m_EffectHAlign == 1 ? Qt::AlignHCenter : m_EffectHAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    alignment |= m_EffectVAlign == 1 ? Qt::AlignVCenter : m_EffectVAlign == 2 ? Qt::AlignBottom : Qt::AlignTop;
    const std::wstring text(m_TextValue.GetData());
    const int hint = m_TextRenderingHintAntiAlias;
    const bool stroke = m_EnabledStroke && m_dwStrokeColor != 0;
    const bool shadow = m_EnabledShadow && (m_dwTextShadowColorA != 0 || m_dwTextShadowColorB != 0);
    const QColor strokeColour = effectColour(m_TransStroke, m_dwStrokeColor);

    platform::windows::paintWithQt(dc, [&](QPainter &painter) {
        // Hints 1 and 2 draw single-bit glyphs; 3 to 5 smooth them; 0 keeps the default.
        if (hint == 1 || hint == 2)
            painter.setRenderHint(QPainter::TextAntialiasing, false);
        else if (hint >= 3)
            painter.setRenderHint(QPainter::TextAntialiasing, true);
        // The outline is painted first, then the shadow, then the text, so that the text ends up
        // on top.
        if (stroke) {
            const QBrush strokeBrush = gradient(start, QPointF(0, box.height() + 2), strokeColour, strokeColour);
            // Four copies, one pixel to the left, right, top and bottom, leave a thin rim once the
            // text covers the middle.
            for (const QPointF &d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
                platform::windows::writeTextInBox(painter, font, box.translated(d), strokeBrush, alignment, text);
        }
        if (shadow)
            platform::windows::writeTextInBox(painter, font, shadowBox, shadowBrush, alignment, text);
        platform::windows::writeTextInBox(painter, font, box, textBrush, alignment, text);
    });
}

void CLabelUI::SetTextStyle(UINT style)
{
    m_uTextStyle = style;
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD colour)
{
    m_dwTextColor = colour;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD colour)
{
    m_dwDisabledTextColor = colour;
    Invalidate();
}

void CLabelUI::SetFont(int index)
{
    m_iFont = index;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT padding)
{
    m_rcTextPadding = padding;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool show)
{
    if (m_bShowHtml == show)
        return;
    m_bShowHtml = show;
    Invalidate();
}

void CLabelUI::SetShadowOffset(int offset, int angle)
{
    // An angle out of range leaves the previous shadow offset in place.
    if (angle < -180 || angle > 180)
        return;
    // The angle picks signs, not proportions. With an offset of 3, an angle of 45 gives -3 for
    // both terms, 135 gives vertical -3 and horizontal 3, and -90 gives vertical 3 and horizontal
    // 0.
    const int vertical = angle >= 0 ? -offset : angle == -180 ? 0 : offset;
    const int horizontal = angle >= -89 && angle <= 90 ? -offset : angle == -90 ? 0 : offset;
    // The vertical term moves the shadow across and the horizontal one down, as skins expect.
    m_ShadowOffsetX = float(m_rcBounds.top + vertical);
    m_ShadowOffsetY = float(m_rcBounds.left + horizontal);
}

} // namespace DuiLib
