// Text with inline tags: links, fonts, colours, images, paragraphs, raw parts and selections.
#include "UIManager.h"
#include "UIRender.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <vector>

namespace DuiLib {
namespace {

// Either bracket style starts a tag. The pairs need not match: opens and closes each accept both
// styles, so <b} works as well as <b>.
bool opens(wchar_t c)
{
    return c == L'<' || c == L'{';
}

bool closes(wchar_t c)
{
    return c == L'>' || c == L'}';
}

// Stops at the first character that is neither a blank nor a tab, which may be the terminator, so
// the result can always be read.
const wchar_t *skipBlanks(const wchar_t *p)
{
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

// Everything a line's second walk must start again from.
struct WalkState
{
    // The read position. It moves past a piece of text once that piece is placed, so whatever did
    // not fit is read again on the next line.
    const wchar_t *p = nullptr;
    // Fonts opened by tags, innermost last. When empty, the manager's default font applies.
    std::vector<UIFontInfo *> fonts;
    // Colours as 0xRRGGBB, innermost last. When empty, the colour given to the walker applies.
    std::vector<DWORD> colours;
    // Spacing of the open paragraphs. The innermost value is added to the height of lines begun
    // while it is open.
    std::vector<int> paragraphs;
    bool selected = false;
    // While set, tags are plain text until the closing r tag.
    bool raw = false;
    bool inLink = false;
    int linkStart = 0;
    // Number of link pieces closed so far. It keeps counting beyond the capacity of the caller's
    // arrays, which is why writes compare it with m_capacity first.
    int linkIndex = 0;
    CUIString linkText;
};

// Lays out tagged text line by line. A line's height is known only once its last font or image has
// been seen, yet text is placed from the line's bottom, so drawing takes two walks: one to
// measure, one to paint. Links, their texts and image bottoms are recorded in the measuring walk
// alone, so the second walk cannot record them twice.
class TextWalker
{
public:
    TextWalker(HDC dc, CWindowManagerUI *manager, const RECT &rect, DWORD colour, RECT *links, CUIString *linkTexts,
        int capacity, UINT style, const CUIString &hoverText)
        : m_dc(dc)
        , m_manager(manager)
        , m_rect(rect)
        , m_colour(colour)
        , m_links(links)
        , m_linkTexts(linkTexts)
        , m_capacity(links ? capacity : 0)
        , m_style(style)
        , m_hoverText(hoverText)
    {
    }

    // Walks the text; answers the lowest point reached and the widest pen position.
    void run(const wchar_t *text, bool draw)
    {
        WalkState s;
        s.p = text;
        int y = m_rect.top;
        const bool single = m_style & DT_SINGLELINE;
        while (true) {
            // A copy of the full state, because the measuring walk changes the stacks, flags and
            // link counter that the drawing walk needs in their earlier form.
            const WalkState start = s;
            int height = lineHeightStart(s);
            LineEnd end = walkLine(s, y, &height, false);
            if (draw) {
                s = start;
                walkLine(s, y, &height, true);
            }
            // Links on this line take its full height.
            for (int i = m_lineFirstLink; i < m_linkCount; ++i) {
                // closeLink only knew the font's height when it stored the rectangle. The final
                // line height replaces that here, so a link beside a tall image can be hit over
                // the whole line.
                m_links[i].top = y;
                m_links[i].bottom = y + height;
            }
            m_lineFirstLink = m_linkCount;
            m_bottom = std::max(m_bottom, y + height);
            m_lastLineBottom = y + height;
            y += height;
            // The last test stops after a trailing line feed or line tag, so no empty line is
            // added at the end. Single-line text stops after one pass whatever is left.
            if (end == LineEnd::Text || single || !*s.p)
                break;
            // Lines below the rectangle need no painting. Measuring goes on regardless, since its
            // caller wants the full height.
            if (draw && y >= m_rect.bottom)
                break;
        }
    }

    int linkCount() const { return m_linkCount; }
    // An image can reach below its line when a y tag has set a smaller height, so the lower of the
    // two counts.
    int bottom() const { return std::max(m_lastLineBottom, m_imageBottom); }
    int widest() const { return m_widest; }

private:
    enum class LineEnd { Line, Text };

    UIFontInfo *font(const WalkState &s) const
    {
        return s.fonts.empty() ? m_manager->DefaultFontInfo() : s.fonts.back();
    }
    int paragraphTop(const WalkState &s) const { return s.paragraphs.empty() ? 0 : s.paragraphs.back(); }
    // The least height of a line in the current font: paragraph spacing plus font height plus
    // external leading. With spacing 10, height 16 and leading 0 this gives 26.
    int lineHeightStart(const WalkState &s) const
    {
        const UIFontInfo *f = font(s);
        return paragraphTop(s) + f->tm.tmHeight + f->tm.tmExternalLeading;
    }
    void raiseFor(const WalkState &s, int *height) const { *height = std::max(*height, lineHeightStart(s)); }

    // Looks for the same face and size with other style flags and registers it only when it is not
    // found, so repeated tags reuse one font. Gives null when registration yields no handle; push
    // then leaves the state as it was.
    UIFontInfo *variant(UIFontInfo *base, bool bold, bool underline, bool italic)
    {
        HFONT handle = m_manager->FindFontHandle(base->sFontName, base->iSize, bold, underline, italic);
        if (!handle)
            handle = m_manager->RegisterFont(base->sFontName, base->iSize, bold, underline, italic);
        return handle ? m_manager->FontInfoOf(handle) : nullptr;
    }
    // Makes a font current in both the stack and the device context. The two must agree, because
    // extent measures with whatever the context has selected while heights come from the stack.
    void push(WalkState &s, UIFontInfo *f, int *height)
    {
        if (!f)
            return;
        s.fonts.push_back(f);
        SelectObject(m_dc, f->hFont);
        raiseFor(s, height);
    }
    // Returns to the enclosing font, or to the default when the stack is empty, so a stray closing
    // tag does no harm to the stack.
    void popFont(WalkState &s, int *x)
    {
        const bool wasItalic = font(s)->bItalic;
        if (!s.fonts.empty())
            s.fonts.pop_back();
        UIFontInfo *now = font(s);
        SelectObject(m_dc, now->hFont);
        // On leaving italics the pen moves by half the right-hand spacing of a blank in the new
        // font. The amount is added in both walks, so measured and painted positions agree.
        if (wasItalic && !now->bItalic) {
            ABC abc {};
            GetCharABCWidthsW(m_dc, L' ', L' ', &abc);
            *x += abc.abcC / 2;
        }
    }
    DWORD colourOf(const WalkState &s) const { return s.colours.empty() ? m_colour : s.colours.back(); }

    // Stores one piece of a link and advances the index. A link broken across two lines is closed
    // twice and so takes two entries with the same text; the second piece starts at the left edge.
    void closeLink(WalkState &s, int x, int y, bool measuring, bool atLineEnd)
    {
        if (measuring && s.linkIndex < m_capacity) {
            const UIFontInfo *f = font(s);
            m_links[s.linkIndex]
                = RECT {s.linkStart, y, std::min(x, int(m_rect.right)), y + f->tm.tmHeight + f->tm.tmExternalLeading};
            m_linkTexts[s.linkIndex] = s.linkText;
            m_linkCount = std::max(m_linkCount, s.linkIndex + 1);
        }
        ++s.linkIndex;
        if (atLineEnd)
            s.linkStart = m_rect.left;
    }

    // Draws a run resting on the bottom of the line, so mixed sizes share a lower edge: with y
    // 100, line height 30 and a font 16 high, the top is 114. A selected run is opaque and shows
    // the background colour that DrawFormattedText set.
    void text(const wchar_t *run, int n, int x, int y, int height, const WalkState &s)
    {
        const UIFontInfo *f = font(s);
        const DWORD c = colourOf(s);
        SetTextColor(m_dc, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        SetBkMode(m_dc, s.selected ? OPAQUE : TRANSPARENT);
        const int top = y + height - (f->tm.tmHeight + f->tm.tmExternalLeading);
        TextOutW(m_dc, x, top, run, n);
        SetBkMode(m_dc, TRANSPARENT);
    }

    // Width in the font now selected in the device context, not in one passed in, so the selection
    // has to match the state's current font.
    int extent(const wchar_t *run, int n) const
    {
        SIZE size {0, 0};
        GetTextExtentPoint32W(m_dc, run, n, &size);
        return size.cx;
    }

    // One line; `draw` walks it a second time with the height fixed by the first walk.
    LineEnd walkLine(WalkState &s, int y, int *height, bool draw)
    {
        const bool measuring = !draw;
        const bool single = m_style & DT_SINGLELINE;
        int x = m_rect.left;
        // The previous walk may have left another font selected, so the one belonging to this
        // state is selected again.
        SelectObject(m_dc, font(s)->hFont);
        // Closes the piece of a link that is still open but leaves inLink set, so the link carries
        // on in the next line.
        auto atLineEnd = [&](LineEnd end) {
            if (s.inLink)
                closeLink(s, x, y, measuring, true);
            m_widest = std::max(m_widest, std::min(x, int(m_rect.right)));
            return end;
        };
        while (*s.p) {
            const wchar_t *p = s.p;
            if (!s.raw && opens(p[0])) {
                // Escapes of the tag characters.
                if (p[0] == L'<' && (p[1] == L'{' || p[1] == L'}') && p[2] == L'>') {
                    // emit leaves s.p alone for an escape, because the run starts one character
                    // into it. If the character does not fit, the whole escape is therefore read
                    // again on the next line.
                    if (!emit(s, p + 1, 1, &x, y, height, draw))
                        return atLineEnd(LineEnd::Line);
                    s.p = p + 3;
                    continue;
                }
                if (p[0] == L'{' && (p[1] == L'<' || p[1] == L'>') && p[2] == L'}') {
                    if (!emit(s, p + 1, 1, &x, y, height, draw))
                        return atLineEnd(LineEnd::Line);
                    s.p = p + 3;
                    continue;
                }
                // Closing tags are exactly four characters, such as </b>. An unknown letter is
                // skipped without effect.
                if (p[1] == L'/' && p[2] >= L'a' && p[2] <= L'z' && closes(p[3])) {
                    s.p = p + 4;
                    switch (p[2]) {
                    case L'a':
                        if (s.inLink) {
                            closeLink(s, x, y, measuring, false);
                            s.inLink = false;
                        }
                        if (!s.colours.empty())
                            s.colours.pop_back();
                        popFont(s, &x);
                        break;
                    case L'b':
                    case L'f':
                    case L'i':
                    case L'u': popFont(s, &x); break;
                    case L'c':
                        if (!s.colours.empty())
                            s.colours.pop_back();
                        break;
                    case L'p': {
                        // Decided before the line ends so that a paragraph closed at the start of
                        // a line does not produce an empty one. The spacing is popped first, which
                        // keeps it out of the next line.
                        const bool something = x > m_rect.left;
                        if (!s.paragraphs.empty())
                            s.paragraphs.pop_back();
                        if (something && !single)
                            return atLineEnd(LineEnd::Line);
                        break;
                    }
                    case L's': s.selected = !s.selected; break;
                    default: break;
                    }
                    continue;
                }
                // An opening tag is one letter followed by a blank or a closing bracket. Something
                // like <abc> fails this test and is drawn as ordinary text.
                if (p[1] >= L'a' && p[1] <= L'z' && (p[2] == L' ' || closes(p[2]))) {
                    const wchar_t *end = p + 2;
                    while (*end && !closes(*end))
                        ++end;
                    const CUIString argument(skipBlanks(p + 2), int(end - skipBlanks(p + 2)));
                    // A tag without a closing bracket takes in the rest of the text; next then
                    // stays on the terminator so the walk ends there.
                    const wchar_t *next = *end ? end + 1 : end;
                    switch (p[1]) {
                    case L'a': {
                        if (measuring && s.linkIndex < m_capacity)
                            m_linkTexts[s.linkIndex] = argument;
                        s.inLink = true;
                        s.linkStart = x;
                        s.linkText = argument;
                        // The hovered link is recognised by its text, not its index, so the pieces
                        // of a link split over lines change colour together, as do separate links
                        // with equal text.
                        s.colours.push_back(!m_hoverText.IsEmpty() && argument == m_hoverText.GetData()
                                ? m_manager->LinkHoverTextColor()
                                : m_manager->LinkTextColor());
                        // Text that is already underlined gets no new font.
                        UIFontInfo *f = font(s);
                        if (!f->bUnderline)
                            push(s, variant(f, f->bBold, true, f->bItalic), height);
                        break;
                    }
                    case L'b': {
                        UIFontInfo *f = font(s);
                        if (!f->bBold)
                            push(s, variant(f, true, f->bUnderline, f->bItalic), height);
                        break;
                    }
                    case L'u': {
                        UIFontInfo *f = font(s);
                        if (!f->bUnderline)
                            push(s, variant(f, f->bBold, true, f->bItalic), height);
                        break;
                    }
                    case L'c': {
                        const wchar_t *v = argument.GetData();
                        // The # is optional and the digits are hexadecimal: #336699 and 336699
                        // both give 0x336699.
                        if (*v == L'#')
                            ++v;
                        long long value = std::wcstoll(v, nullptr, 16);
                        if (value > 0x7FFFFFFFLL)
                            value = 0x7FFFFFFFLL;
                        s.colours.push_back(DWORD(value));
                        break;
                    }
                    case L'f': {
                        // An argument starting with a digit is a font index for the manager.
                        // Otherwise it is a face name, a size and style words: "Arial 12 bold"
                        // gives face Arial, size 12, bold.
                        if (!argument.IsEmpty() && std::iswdigit(wint_t(argument.GetAt(0)))) {
                            push(s, m_manager->FontInfoAt(int(std::wcstol(argument, nullptr, 10))), height);
                            break;
                        }
                        // The face name ends at the first blank. Without a number after it the
                        // size stays 10, and the remaining words are searched for styles in lower
                        // case.
                        const int space = argument.Find(L' ');
                        const CUIString face = space < 0 ? argument : argument.Left(space);
                        CUIString rest = space < 0 ? CUIString() : argument.Mid(space + 1);
                        const wchar_t *r = skipBlanks(rest.GetData());
                        int size = 10;
                        if (std::iswdigit(wint_t(*r))) {
                            wchar_t *after = nullptr;
                            size = int(std::wcstol(r, &after, 10));
                            r = after;
                        }
                        CUIString words(r);
                        words.MakeLower();
                        const bool bold = words.Find(L"bold") >= 0, underline = words.Find(L"underline") >= 0,
                                   italic = words.Find(L"italic") >= 0;
                        HFONT handle = m_manager->FindFontHandle(face, size, bold, underline, italic);
                        if (!handle)
                            handle = m_manager->RegisterFont(face, size, bold, underline, italic);
                        if (handle)
                            push(s, m_manager->FontInfoOf(handle), height);
                        break;
                    }
                    // Without an argument this switches to italics; with one it places an image.
                    case L'i':
                        if (argument.IsEmpty()) {
                            UIFontInfo *f = font(s);
                            if (!f->bItalic)
                                push(s, variant(f, f->bBold, f->bUnderline, true), height);
                            break;
                        }
                        // s.p still points at the tag here, which is what makes the next line read
                        // it again. image accepts whatever comes at the left edge, so this cannot
                        // repeat forever.
                        if (!image(argument, &x, y, height, draw)) {
                            // Read again on the next line.
                            return atLineEnd(LineEnd::Line);
                        }
                        break;
                    case L'n':
                        if (!single) {
                            s.p = next;
                            return atLineEnd(LineEnd::Line);
                        }
                        break;
                    case L'p': {
                        // The spacing belongs to the line it starts, not to the one it ends.
                        const bool something = x > m_rect.left && !single;
                        // Pushed before the line may end, so that the next line's starting height
                        // already includes it. If nothing has been placed yet, the current line is
                        // raised instead.
                        s.paragraphs.push_back(int(std::wcstol(argument, nullptr, 10)));
                        s.p = next;
                        if (something)
                            return atLineEnd(LineEnd::Line);
                        raiseFor(s, height);
                        continue;
                    }
                    case L'r': s.raw = true; break;
                    case L's': s.selected = !s.selected; break;
                    // Moves the pen by a relative amount; a negative number moves it back.
                    case L'x': x += int(std::wcstol(argument, nullptr, 10)); break;
                    // Replaces the line height outright, even with a smaller value. A later font
                    // or image on the line can raise it again.
                    case L'y': *height = int(std::wcstol(argument, nullptr, 10)); break;
                    default: break;
                    }
                    s.p = next;
                    // An image or an x tag may have brought the pen to the right edge. The tag is
                    // already consumed, so the next line starts after it.
                    if (x >= m_rect.right && !single)
                        return atLineEnd(LineEnd::Line);
                    continue;
                }
            }
            // Also reached in raw mode, since raw runs stop at a line feed. In single-line mode
            // the line feed is dropped and the text goes on.
            if (*p == L'\n') {
                s.p = p + 1;
                if (!single)
                    return atLineEnd(LineEnd::Line);
                continue;
            }
            // A run of text: a leading blank alone, else characters up to a line feed or a tag.
            int n = 0;
            if (s.raw) {
                // The tests run left to right and stop at the terminator, so looking ahead for the
                // closing tag does not read past the end of the text.
                while (p[n] && p[n] != L'\n'
                    && !((p[n] == L'<' || p[n] == L'{') && p[n + 1] == L'/' && p[n + 2] == L'r' && closes(p[n + 3])))
                    ++n;
                // An empty raw run means the closing r tag is right here; its four characters are
                // skipped and tags count again.
                if (n == 0 && p[0] != L'\n') {
                    s.raw = false;
                    s.p = p + 4;
                    continue;
                }
            } else if (*p == L' ') {
                n = 1;
            } else {
                // The first character is taken unseen because it may be an opening bracket that
                // formed no tag. Stopping at it would give an empty run and the walk would not
                // advance.
                n = 1;
                while (p[n] && p[n] != L'\n' && !opens(p[n]))
                    ++n;
            }
            if (!emit(s, p, n, &x, y, height, draw))
                return atLineEnd(LineEnd::Line);
            if (x >= m_rect.right && !single)
                return atLineEnd(LineEnd::Line);
        }
        atLineEnd(LineEnd::Text);
        return LineEnd::Text;
    }

    // Places a run; false when it filled the line (what did not fit stays for the next line).
    bool emit(WalkState &s, const wchar_t *run, int n, int *x, int y, const int *height, bool draw)
    {
        const UIFontInfo *f = font(s);
        int width = 0;
        bool cut = false, ellipsis = false;
        // Escapes pass a run that starts after s.p; their caller moves s.p itself.
        const bool escape = run != s.p;
        // A cheap estimate from the average character width decides whether fitting is needed. At
        // x 10, width 7 and 20 characters it gives 150, so with a right edge of 200 the run is
        // measured but not shortened.
        if (*x + f->tm.tmAveCharWidth * n >= m_rect.right) {
            width = extent(run, n);
            if (*x + width > m_rect.right) {
                const int whole = n;
                while (n > 0 && *x + extent(run, n) > m_rect.right)
                    --n;
                // At least one character is kept on a fresh line, even if it is too wide;
                // otherwise a very narrow rectangle would stop all progress.
                if (n == 0 && *x == m_rect.left)
                    n = 1;
                if ((m_style & DT_WORDBREAK) && n > 0) {
                    // Goes back to the last character that is not an ASCII letter and breaks after
                    // it. If "hello wo" is what fits of "hello world", n drops from 8 to 6 and
                    // "hello " stays. Characters above 0x7F allow a break after themselves. A word
                    // with no such place is cut where it stops fitting.
                    for (int i = n - 1; i >= 0; --i) {
                        const wchar_t c = run[i];
                        if (c == L' ' || c > 0x7F || !std::iswalpha(wint_t(c))) {
                            n = i + 1;
                            break;
                        }
                    }
                }
                if (m_style & DT_END_ELLIPSIS) {
                    // Gives up two more characters to make room for the dots: 10 that fit become
                    // 8.
                    if (n > 0)
                        --n;
                    if (n > 0)
                        --n;
                    ellipsis = true;
                }
                cut = n < whole;
                width = extent(run, n);
            }
        } else {
            width = extent(run, n);
        }
        if (draw && n > 0) {
            int at = *x;
            // For single-line text DrawFormattedText has already moved the rectangle itself, so
            // moving the run here too would align it twice.
            if (!(m_style & DT_SINGLELINE)) {
                if (m_style & DT_CENTER)
                    at += (m_rect.right - m_rect.left - width) / 2;
                else if (m_style & DT_RIGHT)
                    at += m_rect.right - m_rect.left - width;
            }
            text(run, n, at, y, *height, s);
        }
        *x += width;
        if (draw && ellipsis)
            TextOutW(m_dc, *x, y, L"...", 3);
        if (ellipsis)
            *x = m_rect.right;
        m_widest = std::max(m_widest, std::min(*x, int(m_rect.right)));
        if (escape)
            return !cut || n > 0;
        s.p = run + n;
        if (ellipsis) {
            // The rest of the line is given up.
            while (*s.p && *s.p != L'\n')
                ++s.p;
            return false;
        }
        return !cut;
    }

    // Places one image, or one frame of a strip of equal frames, and raises the line height to the
    // image's. The argument is either file='...' or res='...' with an optional restype='...', or a
    // name with frame count and index. False means it does not fit and should be tried on the next
    // line.
    bool image(const CUIString &argument, int *x, int y, const int *height, bool draw)
    {
        CUIString name, type;
        int frames = 1, index = 0;
        if (argument.Find(L"file='") >= 0 || argument.Find(L"res='") >= 0) {
            const wchar_t *p = argument.GetData();
            while (*p) {
                p = skipBlanks(p);
                CUIString key, value;
                while (*p && *p != L'=')
                    key += *p++;
                // The increment may step past the terminator, but the loop is left at once and p
                // is not read again.
                if (*p++ != L'=' || *p++ != L'\'')
                    break;
                while (*p && *p != L'\'')
                    value += *p++;
                if (*p == L'\'')
                    ++p;
                if (key == L"file" || key == L"res")
                    name = value;
                else if (key == L"restype")
                    type = value;
            }
        } else {
            const wchar_t *p = argument.GetData();
            while (*p && *p != L' ')
                name += *p++;
            wchar_t *after = nullptr;
            // Missing numbers read as 0, which the limits below turn into one frame at index 0.
            // For "icons.png 4 2" and a strip 64 wide, each frame is 16 wide and the source runs
            // from 32 to 48.
            frames = int(std::wcstol(p, &after, 10));
            index = int(std::wcstol(after, nullptr, 10));
        }
        frames = std::max(frames, 1);
        if (index < 0 || index >= frames)
            index = 0;
        UIImageInfo *info = m_manager->GetOrCacheImage(name, type.IsEmpty() ? nullptr : type.GetData(), 0);
        // An image that cannot be had counts as placed and takes no room. Answering false would
        // make the walk read the same tag again without end.
        if (!info)
            return true;
        const int frameWidth = info->nX / frames;
        // At the left edge an image is accepted even when too wide, because a new line would offer
        // no more room.
        if (!(*x + frameWidth <= m_rect.right || *x == m_rect.left || (m_style & DT_SINGLELINE)))
            return false;
        if (draw) {
            // An image lower than the line is centred: 16 high in a line of 40 starts 12 below y.
            // Otherwise its bottom meets the line's bottom.
            const int top = info->nY < *height ? y + (*height - info->nY) / 2 : y + *height - info->nY;
            const RECT dest {*x, top, *x + frameWidth, top + info->nY};
            CUIPainter::DrawBitmap(m_dc, info->hBitmap, dest, dest,
                RECT {index * frameWidth, 0, (index + 1) * frameWidth, info->nY}, RECT {0, 0, 0, 0}, info->alphaChannel,
                255);
        } else {
            m_imageBottom = std::max(m_imageBottom, y + info->nY);
        }
        *const_cast<int *>(height) = std::max(*height, info->nY);
        *x += frameWidth;
        return true;
    }

    HDC m_dc;
    CWindowManagerUI *m_manager;
    RECT m_rect;
    DWORD m_colour;
    RECT *m_links;
    CUIString *m_linkTexts;
    // Zero when the caller gave no link array, which switches off writes to both arrays.
    int m_capacity;
    UINT m_style;
    CUIString m_hoverText;
    int m_linkCount = 0;
    // Index of the first link piece recorded on the current line; run uses it to stretch just that
    // line's rectangles.
    int m_lineFirstLink = 0;
    int m_bottom = 0;
    int m_lastLineBottom = 0;
    // INT_MIN until an image has been measured, so that bottom() then falls back on the last line.
    int m_imageBottom = INT_MIN;
    int m_widest = INT_MIN;
};
} // namespace

// With DT_CALCRECT it measures and shrinks rect to the text; otherwise it paints, and alignment
// may move the caller's rect. On entry linkCount is the capacity of both link arrays, on return
// the number of pieces found. An early return leaves rect and linkCount untouched.
void CUIPainter::DrawFormattedText(HDC dc, CWindowManagerUI *manager, RECT &rect, const wchar_t *text, DWORD colour,
    RECT *links, CUIString *linkTexts, int &linkCount, UINT style)
{
    if (!text || !*text || !manager || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const bool draw = !(style & DT_CALCRECT);
    CUIClip clip;
    if (draw)
        clip.SetRectClip(dc, rect);
    UIFontInfo *base = manager->DefaultFontInfo();
    HGDIOBJ oldFont = SelectObject(dc, base->hFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    // Shows only behind selected runs, as the others are drawn with a transparent background.
    const DWORD selected = manager->SelectedBackColor();
    SetBkColor(dc, RGB((selected >> 16) & 0xFF, (selected >> 8) & 0xFF, selected & 0xFF));

    // Alignment needs the text's size first, so the function calls itself once to measure. The
    // added DT_CALCRECT turns drawing off there, so it goes no deeper, and no link arrays are
    // passed, so the caller's entries survive.
    if (draw && (style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM))) {
        RECT measured {0, 0, 9999, 100};
        int none = 0;
        DrawFormattedText(dc, manager, measured, text, colour, nullptr, nullptr, none, style | DT_CALCRECT);
        const int mw = measured.right - measured.left, mh = measured.bottom - measured.top;
        if (style & DT_SINGLELINE) {
            // For a rectangle from 0 to 200 and text 80 wide, left becomes 60 and right 140. The
            // clip was set earlier and keeps the original rectangle.
            if (style & DT_CENTER) {
                rect.left += (rect.right - rect.left - mw) / 2;
                rect.right = rect.left + mw;
            } else if (style & DT_RIGHT) {
                rect.left = rect.right - mw;
            }
        }
        if (style & DT_VCENTER) {
            rect.top += (rect.bottom - rect.top - mh) / 2;
            rect.bottom = rect.top + mh;
        } else if (style & DT_BOTTOM) {
            rect.top = rect.bottom - mh;
        }
    }

    // Must be found before the walk, which overwrites the arrays. The rectangles tested are those
    // the caller brings from an earlier pass; an all-zero one matches nothing, because right and
    // bottom are exclusive.
    CUIString hover;
    if (links && linkTexts) {
        const POINT mouse = manager->LastMousePoint();
        for (int i = 0; i < linkCount; ++i) {
            const RECT &r = links[i];
            if (mouse.x >= r.left && mouse.x < r.right && mouse.y >= r.top && mouse.y < r.bottom) {
                hover = linkTexts[i];
                break;
            }
        }
    }

    // Links are recorded only when both arrays are given. DT_CALCRECT is removed because run gets
    // the choice between measuring and drawing as its own argument.
    TextWalker walker(dc, manager, rect, colour, links && linkTexts ? links : nullptr, linkTexts, linkCount,
        style & ~DT_CALCRECT, hover);
    walker.run(text, draw);
    if (links && linkTexts)
        linkCount = walker.linkCount();
    if (!draw) {
        rect.bottom = walker.bottom();
        // widest is a pen position rather than a width, so it is compared with the right edge
        // directly. The edge can move inwards but not outwards.
        if (walker.widest() != INT_MIN)
            rect.right = std::min(rect.right, LONG(walker.widest()));
    }
    if (draw)
        clip.Release();
    // The walk leaves the font of its last run selected, so the caller's own is put back.
    SelectObject(dc, oldFont);
}

} // namespace DuiLib
