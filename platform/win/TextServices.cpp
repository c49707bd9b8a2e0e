// The text services on Qt's text document: plain or rich text with one default character and
// paragraph format, caret and selection, keyboard and mouse editing, undo and scrolling,
// drawn through the GDI layer into the host's device context.
#include "TextServices.h"

#include "WindowSystem_p.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

const IID IID_ITextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID IID_ITextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// A fixed light palette, not the desktop's theme. An index without a case gives black.
COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    default: return RGB(0, 0, 0);
    }
}

namespace platform {
namespace windows {
namespace {
// Read through textServicesPresent; createTextServices itself does not look at it.
std::atomic<bool> textServicesAvailable {true};

QColor qcolour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A paragraph break counts as one "\r", as the services count characters.
std::wstring withReturns(const QString &text)
{
    // Both replacements are one character for one, so the length and the positions still agree
    // with those of the cursor.
    std::wstring result = text.toStdWString();
    std::replace(result.begin(), result.end(), L'\x2029', L'\r');
    std::replace(result.begin(), result.end(), L'\n', L'\r');
    return result;
}

// One text engine for one host. The document holds the text, and m_cursor is caret and selection
// in one. The host pushes messages in, and the engine asks it for properties whenever it needs
// them. Edits finish in changed() and caret moves in selectionChanged(), which bring scroll
// offsets, scroll bars, caret and host up to date; painting happens only when the host calls
// TxDraw.
class TextServices final : public ComObject<ITextServices, IID_ITextServices>
{
public:
    // The host is already asked for its formats here, so it must be able to answer before
    // createTextServices returns. With no document margin, the text's origin is the client
    // rectangle's top left corner, as the caret and hit-test sums assume.
    explicit TextServices(ITextHost *host)
        : m_host(host)
        , m_cursor(&m_document)
    {
        m_document.setDocumentMargin(0);
        m_document.setUndoRedoEnabled(true);
        readCharFormat();
        readParaFormat();
    }

    HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
    HRESULT TxDraw(DWORD, LONG, void *, void *, HDC dc, HDC, const RECT *bounds, const RECT *, const RECT *update,
        void *, DWORD, LONG) override;
    HRESULT OnTxSetCursor(DWORD, LONG, void *, void *, HDC, HDC, const RECT *, INT, INT) override
    {
        m_host->TxSetCursor(LoadCursorW(nullptr, IDC_IBEAM), TRUE);
        return S_OK;
    }
    HRESULT OnTxInPlaceActivate(const RECT *) override
    {
        m_active = true;
        return S_OK;
    }
    HRESULT OnTxInPlaceDeactivate() override
    {
        m_active = false;
        return S_OK;
    }
    // A null text counts as empty. The cursor is made anew, at position 0 without a selection, and
    // both formats are applied again because the new text has only the document's defaults. The
    // host hears no EN_CHANGE for a text it set itself.
    HRESULT TxSetText(const wchar_t *text) override
    {
        m_document.setPlainText(QString::fromWCharArray(text ? text : L""));
        m_cursor = QTextCursor(&m_document);
        applyCharFormat();
        applyParaFormat();
        changed(false);
        return S_OK;
    }
    // The formats are read again only for their own bits, but the layout is redone for any change:
    // wrapping, client size and scroll bars are asked of the host at that time.
    HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD) override
    {
        if (mask & TXTBIT_CHARFORMATCHANGE) {
            readCharFormat();
            applyCharFormat();
        }
        if (mask & TXTBIT_PARAFORMATCHANGE) {
            readParaFormat();
            applyParaFormat();
        }
        relayout();
        m_host->TxViewChange(TRUE);
        return S_OK;
    }
    HRESULT TxGetNaturalSize(DWORD, HDC, HDC, void *, DWORD, const SIZEL *, LONG *width, LONG *height) override
    {
        if (!width || !height)
            return E_POINTER;
        // When wrapping, *width is an input: the width to measure at. It is not written back; only
        // *height is an answer.
        m_document.setTextWidth(wordWrap() ? *width : -1);
        *height = LONG(m_document.size().height());
        // Measuring changed the text width of the document that is also drawn, so the client's own
        // width must be put back.
        relayout();
        return S_OK;
    }

private:
    ~TextServices() = default;

    // Asked of the host each time and not kept, so a changed property takes effect at once. The
    // result is 0 if the host writes nothing.
    DWORD bits(DWORD mask) const
    {
        DWORD value = 0;
        m_host->TxGetPropertyBits(mask, &value);
        return value;
    }
    // Both bits are needed: a single-line text does not wrap even with TXTBIT_WORDWRAP set.
    bool wordWrap() const { return bits(TXTBIT_WORDWRAP | TXTBIT_MULTILINE) == (TXTBIT_WORDWRAP | TXTBIT_MULTILINE); }
    RECT client() const
    {
        // Stays empty if the host does not fill it; the callers then work with a width and height
        // of 0.
        RECT r {0, 0, 0, 0};
        m_host->TxGetClientRect(&r);
        return r;
    }
    int lineHeight() const { return int(QFontMetrics(m_format.font()).height()); }

    // Starts from an empty format, so nothing of the previous one remains if the host has none to
    // give. This only reads; applyCharFormat puts the format on the text.
    void readCharFormat()
    {
        const CHARFORMAT2W *cf = nullptr;
        m_format = QTextCharFormat();
        if (FAILED(m_host->TxGetCharFormat(&cf)) || !cf)
            return;
        QFont font(QString::fromWCharArray(cf->szFaceName));
        // Twips to pixels at 96 per inch.
        font.setPixelSize(std::max(1, int(std::abs(cf->yHeight) * 96 / 1440)));
        font.setBold(cf->dwEffects & CFE_BOLD);
        font.setItalic(cf->dwEffects & CFE_ITALIC);
        font.setUnderline(cf->dwEffects & CFE_UNDERLINE);
        m_format.setFont(font);
        m_format.setForeground(qcolour(cf->crTextColor));
        // The default font also gives a height to an empty document, which has no characters to
        // take one from.
        m_document.setDefaultFont(font);
    }
    void readParaFormat()
    {
        const PARAFORMAT2 *pf = nullptr;
        m_alignment = Qt::AlignLeft;
        if (SUCCEEDED(m_host->TxGetParaFormat(&pf)) && pf)
            m_alignment = pf->wAlignment == PFA_CENTER ? Qt::AlignHCenter
                : pf->wAlignment == PFA_RIGHT          ? Qt::AlignRight
                                                       : Qt::AlignLeft;
    }
    // The one default format holds for the whole text.
    void applyCharFormat()
    {
        // A cursor of its own selects the text, so the user's caret and selection stay where they
        // are.
        QTextCursor all(&m_document);
        all.select(QTextCursor::Document);
        all.setCharFormat(m_format);
        // Sets the format at the caret too, where an empty document has no characters to carry it.
        m_cursor.setCharFormat(m_format);
    }
    void applyParaFormat()
    {
        // The alignment is set twice: the blocks carry it for the text itself, and the default
        // option passes it to the masked copy that TxDraw makes for passwords.
        QTextOption option = m_document.defaultTextOption();
        option.setAlignment(m_alignment);
        m_document.setDefaultTextOption(option);
        QTextCursor all(&m_document);
        all.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setAlignment(m_alignment);
        all.mergeBlockFormat(block);
    }
    // Fits the text to the client's current width. A text width of -1 means no limit, so each
    // paragraph stays on one line and may scroll sideways. When wrapping, the width is kept at 1
    // or more, because a negative one would lift the limit.
    void relayout()
    {
        const RECT r = client();
        QTextOption option = m_document.defaultTextOption();
        option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        m_document.setDefaultTextOption(option);
        m_document.setTextWidth(wordWrap() ? std::max(1, int(r.right - r.left)) : -1);
        updateScrollBars();
    }
    void updateScrollBars()
    {
        const RECT r = client();
        const int height = int(m_document.size().height());
        const int width = int(m_document.size().width());
        // The largest offset still fills the view: 500 pixels of text in a view of 200 scroll from
        // 0 to 300. Text smaller than the view is held at 0. All scrolling relies on this clamp.
        m_scrollY = std::clamp(m_scrollY, 0, std::max(0, height - int(r.bottom - r.top)));
        m_scrollX = std::clamp(m_scrollX, 0, std::max(0, width - int(r.right - r.left)));
        DWORD bars = 0;
        m_host->TxGetScrollBars(&bars);
        if (bars & WS_VSCROLL) {
            // The range is the whole extent of the text, not the largest offset. Bars the host did
            // not name are left alone.
            m_host->TxSetScrollRange(SB_VERT, 0, height, TRUE);
            m_host->TxSetScrollPos(SB_VERT, m_scrollY, TRUE);
        }
        if (bars & WS_HSCROLL) {
            m_host->TxSetScrollRange(SB_HORZ, 0, width, TRUE);
            m_host->TxSetScrollPos(SB_HORZ, m_scrollX, TRUE);
        }
    }
    // The caret in document coordinates, before scrolling: one pixel wide and as high as its line.
    // Lines count positions from the start of their block, hence inBlock.
    QRectF caretRect() const
    {
        const QTextBlock block = m_cursor.block();
        const QTextLayout *layout = block.layout();
        const QRectF blockRect = m_document.documentLayout()->blockBoundingRect(block);
        const int inBlock = m_cursor.position() - block.position();
        const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
        // A block without a laid-out line at this position puts the caret at the block's top left
        // corner.
        if (!line.isValid())
            return QRectF(blockRect.topLeft(), QSizeF(1, lineHeight()));
        return QRectF(blockRect.left() + line.cursorToX(inBlock), blockRect.top() + line.y(), 1, line.height());
    }
    // Scrolls just far enough to show the caret: with a view of 200 at offset 0, a caret from 190
    // to 210 moves the offset to 10. The host's scroll bars are not told here, so callers run
    // updateScrollBars afterwards.
    void keepCaretVisible()
    {
        const RECT r = client();
        const QRectF caret = caretRect();
        const int height = r.bottom - r.top, width = r.right - r.left;
        if (caret.top() < m_scrollY)
            m_scrollY = int(caret.top());
        else if (caret.bottom() > m_scrollY + height)
            m_scrollY = int(caret.bottom()) - height;
        if (caret.left() < m_scrollX)
            m_scrollX = int(caret.left());
        else if (caret.right() > m_scrollX + width)
            m_scrollX = int(caret.right()) - width;
        placeCaret();
    }
    // Turns document coordinates into the host's by adding the client origin and taking off the
    // scroll offset. Without focus there is no caret to move.
    void placeCaret()
    {
        if (!m_focused)
            return;
        const RECT r = client();
        const QRectF caret = caretRect();
        m_host->TxSetCaretPos(r.left + int(caret.left()) - m_scrollX, r.top + int(caret.top()) - m_scrollY);
    }
    // The order matters. The layout comes first because the caret's place depends on it; the
    // scroll bars are updated again because showing the caret may have moved the offsets;
    // EN_CHANGE goes last, so the host finds everything settled when it reads back.
    void changed(bool notifyChange = true)
    {
        relayout();
        keepCaretVisible();
        updateScrollBars();
        m_host->TxViewChange(TRUE);
        if (notifyChange)
            m_host->TxNotify(EN_CHANGE, nullptr);
    }
    // The text is the same, so no new layout is needed. Only the character range of the
    // notification is filled in; its other fields stay zero. It lives on the stack and is valid
    // only during TxNotify.
    void selectionChanged()
    {
        keepCaretVisible();
        updateScrollBars();
        m_host->TxViewChange(TRUE);
        SELCHANGE change {};
        change.chrg = CHARRANGE {LONG(m_cursor.selectionStart()), LONG(m_cursor.selectionEnd())};
        m_host->TxNotify(EN_SELCHANGE, &change);
    }
    // Qt counts the final paragraph's end as a character, so an empty document reports 1.
    int length() const { return std::max(0, m_document.characterCount() - 1); }
    // Replaces the selection with as much of the text as fits, and returns false if the text is
    // read-only or full. Longer text is cut, not refused.
    bool insert(const QString &text)
    {
        if (bits(TXTBIT_READONLY))
            return false;
        // The limit that holds if the host leaves the value unset.
        DWORD maximum = 0x7FFF;
        m_host->TxGetMaxLength(&maximum);
        const int selected = m_cursor.selectionEnd() - m_cursor.selectionStart();
        // The selection is about to go, so its characters count as free: with a maximum of 10, a
        // length of 10 and 3 selected, there is room for 3.
        const int room = int(maximum) - (length() - selected);
        // An empty text passes even when full, since it only removes the selection.
        if (room <= 0 && !text.isEmpty())
            return false;
        m_cursor.insertText(text.left(std::max(0, room)), m_format);
        changed();
        return true;
    }
    int positionAt(LPARAM lParam) const
    {
        const RECT r = client();
        const QPointF p(GET_X_LPARAM(lParam) - r.left + m_scrollX, GET_Y_LPARAM(lParam) - r.top + m_scrollY);
        // The fuzzy hit takes the nearest character, so a point beside a line still finds a
        // position; with no hit at all the end of the text is taken.
        const int hit = m_document.documentLayout()->hitTest(p, Qt::FuzzyHit);
        return hit < 0 ? length() : hit;
    }
    // Callers may pass offsets out of range. updateScrollBars clamps them, and must do so before
    // the caret is placed from them.
    void scrollTo(int y, int x)
    {
        m_scrollY = y;
        m_scrollX = x;
        updateScrollBars();
        placeCaret();
        m_host->TxViewChange(TRUE);
    }
    // Serves both directions, as the vertical and horizontal codes share their values. The sums
    // may leave the range, and SB_BOTTOM aims past the last offset on purpose: scrollTo brings
    // them back. A code without a case gives S_FALSE and moves nothing.
    HRESULT scrollMessage(UINT message, WPARAM wParam)
    {
        const RECT r = client();
        const bool vertical = message == WM_VSCROLL;
        const int page = vertical ? r.bottom - r.top : r.right - r.left;
        const int line = vertical ? lineHeight() : 8;
        const int end = vertical ? int(m_document.size().height()) : int(m_document.size().width());
        int value = vertical ? m_scrollY : m_scrollX;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: value -= line; break;
        case SB_LINEDOWN: value += line; break;
        case SB_PAGEUP: value -= page; break;
        case SB_PAGEDOWN: value += page; break;
        case SB_TOP: value = 0; break;
        case SB_BOTTOM: value = end; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: value = HIWORD(wParam); break;
        default: return S_FALSE;
        }
        if (vertical)
            scrollTo(value, m_scrollX);
        else
            scrollTo(m_scrollY, value);
        return S_OK;
    }
    HRESULT key(WPARAM key);
    HRESULT character(wchar_t c);

    // Held without AddRef or Release, so the host must outlive this object.
    ITextHost *m_host;
    QTextDocument m_document;
    // Declared after m_document because it is built on it; members are constructed in this order.
    QTextCursor m_cursor;
    QTextCharFormat m_format;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    // The document point, in pixels, shown at the client's top left corner.
    int m_scrollX = 0;
    int m_scrollY = 0;
    bool m_focused = false;
    bool m_active = false;
    // True from a button press to its release; only then do mouse moves extend the selection.
    bool m_selecting = false;
};

// Handles keys that are not characters; S_FALSE tells the host that the key was not used. With
// Shift the anchor stays, so the same moves extend the selection.
HRESULT TextServices::key(WPARAM key)
{
    // The high bit says that the key is down; the low bit is only its toggle state.
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    const bool control = GetKeyState(VK_CONTROL) & 0x8000;
    const auto mode = shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor::MoveOperation move = QTextCursor::NoMove;
    switch (key) {
    case VK_LEFT: move = control ? QTextCursor::PreviousWord : QTextCursor::Left; break;
    case VK_RIGHT: move = control ? QTextCursor::NextWord : QTextCursor::Right; break;
    case VK_UP: move = QTextCursor::Up; break;
    case VK_DOWN: move = QTextCursor::Down; break;
    case VK_HOME: move = control ? QTextCursor::Start : QTextCursor::StartOfLine; break;
    case VK_END: move = control ? QTextCursor::End : QTextCursor::EndOfLine; break;
    // The page keys scroll the view and leave the caret where it is.
    case VK_PRIOR: return scrollMessage(WM_VSCROLL, SB_PAGEUP);
    case VK_NEXT: return scrollMessage(WM_VSCROLL, SB_PAGEDOWN);
    case VK_DELETE:
        // A read-only text still consumes the key, so it is not offered on as unhandled.
        if (bits(TXTBIT_READONLY))
            return S_OK;
        m_cursor.deleteChar();
        changed();
        return S_OK;
    default:
        if (control && key == 'A') {
            m_cursor.select(QTextCursor::Document);
            selectionChanged();
            return S_OK;
        }
        if (control && (key == 'Z' || key == 'Y')) {
            if (!bits(TXTBIT_READONLY)) {
                // Passing the cursor moves the caret to the place of the change, which changed()
                // then scrolls into view.
                key == 'Z' ? m_document.undo(&m_cursor) : m_document.redo(&m_cursor);
                changed();
            }
            return S_OK;
        }
        return S_FALSE;
    }
    // The host is notified even if the caret was already at the edge of the text and did not move.
    m_cursor.movePosition(move, mode);
    selectionChanged();
    return S_OK;
}

HRESULT TextServices::character(wchar_t c)
{
    // Control combinations are dealt with as keys in key(); their control characters must not
    // reach the text.
    if (GetKeyState(VK_CONTROL) & 0x8000)
        return S_FALSE;
    // Backspace and Return arrive as characters below 0x20, so they must be tested before the
    // check that turns control characters away.
    if (c == VK_BACK) {
        if (!bits(TXTBIT_READONLY)) {
            m_cursor.deletePreviousChar();
            changed();
        }
        return S_OK;
    }
    if (c == VK_RETURN) {
        // S_FALSE leaves Return to the host, which can use it in a single-line field.
        if (!bits(TXTBIT_MULTILINE) || bits(TXTBIT_READONLY))
            return S_FALSE;
        m_cursor.insertBlock();
        changed();
        return S_OK;
    }
    if (c < 0x20 && c != VK_TAB)
        return S_FALSE;
    // The read-only and length checks are in insert(). The character counts as handled even when
    // they refuse it.
    insert(QString(QChar(c)));
    return S_OK;
}

// The single entry for input and edit messages. S_FALSE means not handled. Cases that leave
// through break store their answer in *result, if given; those that return directly leave *result
// untouched.
HRESULT TextServices::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    LRESULT answer = 0;
    HRESULT hr = S_OK;
    switch (message) {
    case WM_CHAR: hr = character(wchar_t(wParam)); break;
    case WM_KEYDOWN: hr = key(wParam); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // With Shift the anchor stays, so a click extends the selection. The position must be set
        // before a double click selects the word around it.
        m_cursor.setPosition(
            positionAt(lParam), (wParam & MK_SHIFT) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        if (message == WM_LBUTTONDBLCLK)
            m_cursor.select(QTextCursor::WordUnderCursor);
        m_selecting = true;
        // With the capture, moves and the release still arrive when the pointer leaves the client
        // area.
        m_host->TxSetCapture(TRUE);
        selectionChanged();
        break;
    case WM_MOUSEMOVE:
        // Both are needed: a drag that began here, and a button that is still down.
        if (!m_selecting || !(wParam & MK_LBUTTON))
            return S_FALSE;
        m_cursor.setPosition(positionAt(lParam), QTextCursor::KeepAnchor);
        selectionChanged();
        break;
    case WM_LBUTTONUP:
        if (!m_selecting)
            return S_FALSE;
        m_selecting = false;
        m_host->TxSetCapture(FALSE);
        break;
    case WM_SETFOCUS:
        // Must be set before placeCaret, which does nothing without focus. The caret is placed
        // before it is shown, so it does not appear at an old position.
        m_focused = true;
        m_host->TxCreateCaret(nullptr, 1, lineHeight());
        placeCaret();
        m_host->TxShowCaret(TRUE);
        m_host->TxViewChange(TRUE);
        break;
    case WM_KILLFOCUS:
        m_focused = false;
        m_host->TxShowCaret(FALSE);
        m_host->TxViewChange(TRUE);
        break;
    case WM_VSCROLL:
    case WM_HSCROLL: hr = scrollMessage(message, wParam); break;
    case WM_MOUSEWHEEL: {
        // The high word is signed and 120 is one notch. A value of -240 is two notches towards the
        // user and scrolls down by 6 lines.
        const int notches = short(HIWORD(wParam)) / 120;
        scrollTo(m_scrollY - notches * 3 * lineHeight(), m_scrollX);
        break;
    }
    case WM_TIMER:
    case EM_SETLANGOPTIONS: break;
    case EM_GETTEXTLENGTHEX:
    case WM_GETTEXTLENGTH: answer = length(); break;
    case EM_GETTEXTEX: {
        const auto *request = reinterpret_cast<const GETTEXTEX *>(wParam);
        auto *buffer = reinterpret_cast<wchar_t *>(lParam);
        // Room for at least the terminator is required; otherwise the subtraction below would wrap
        // round to a huge count.
        if (!request || !buffer || request->cb < sizeof(wchar_t)) {
            hr = E_INVALIDARG;
            break;
        }
        const std::wstring text = withReturns(m_document.toPlainText());
        // cb counts bytes, terminator included: with a wchar_t of 4 bytes, a cb of 20 takes at
        // most 4 characters and the closing zero.
        const size_t count = std::min(text.size(), size_t(request->cb / sizeof(wchar_t)) - 1);
        std::wmemcpy(buffer, text.data(), count);
        buffer[count] = L'\0';
        answer = LRESULT(count);
        break;
    }
    case EM_EXSETSEL: {
        const auto *range = reinterpret_cast<const CHARRANGE *>(lParam);
        if (!range)
            return E_INVALIDARG;
        const int end = length();
        // A negative cpMin puts the caret at the end without a selection, whatever cpMax is; a
        // negative cpMax alone means up to the end. In a text of 10 characters, {2, -1} selects 2
        // to 10 and {3, 50} selects 3 to 10.
        const int first = range->cpMin < 0 ? end : std::min(int(range->cpMin), end);
        const int last = range->cpMax < 0 ? end : std::min(int(range->cpMax), end);
        m_cursor.setPosition(range->cpMin < 0 ? end : first);
        m_cursor.setPosition(range->cpMin < 0 ? end : last, QTextCursor::KeepAnchor);
        selectionChanged();
        answer = m_cursor.selectionEnd();
        break;
    }
    case EM_EXGETSEL:
        if (auto *range = reinterpret_cast<CHARRANGE *>(lParam))
            *range = CHARRANGE {LONG(m_cursor.selectionStart()), LONG(m_cursor.selectionEnd())};
        break;
    case EM_REPLACESEL: {
        const QString text = QString::fromWCharArray(lParam ? reinterpret_cast<const wchar_t *>(lParam) : L"");
        // wParam says whether the replacement can be undone.
        if (!wParam) {
            // Not to be undone: the change starts a new history.
            m_document.setUndoRedoEnabled(false);
            m_cursor.insertText(text, m_format);
            m_document.setUndoRedoEnabled(true);
            changed();
        } else {
            insert(text);
        }
        break;
    }
    case EM_UNDO:
        m_document.undo(&m_cursor);
        changed();
        answer = TRUE;
        break;
    case EM_REDO:
        m_document.redo(&m_cursor);
        changed();
        answer = TRUE;
        break;
    case EM_CANUNDO: answer = m_document.isUndoAvailable(); break;
    default: hr = S_FALSE; break;
    }
    if (result)
        *result = answer;
    return hr;
}

HRESULT TextServices::TxDraw(
    DWORD, LONG, void *, void *, HDC dc, HDC, const RECT *bounds, const RECT *, const RECT *update, void *, DWORD, LONG)
{
    const RECT r = bounds ? *bounds : client();
    int style = TXTBACK_OPAQUE;
    m_host->TxGetBackStyle(&style);
    const COLORREF window = m_host->TxGetSysColor(COLOR_WINDOW);
    const COLORREF highlight = m_host->TxGetSysColor(COLOR_HIGHLIGHT);
    const COLORREF highlightText = m_host->TxGetSysColor(COLOR_HIGHLIGHTTEXT);
    // Without focus the selection is still drawn, unless the host asks for it to be hidden.
    const bool showSelection = m_focused || !bits(TXTBIT_HIDESELECTION);
    paintWithQt(dc, [&](QPainter &painter) {
        QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (update)
            area &= QRect(update->left, update->top, update->right - update->left, update->bottom - update->top);
        // Intersecting keeps the clip the painter already has, so nothing is drawn outside it.
        painter.setClipRect(area, Qt::IntersectClip);
        if (style == TXTBACK_OPAQUE)
            painter.fillRect(area, qcolour(window));
        // Clip and background are in device coordinates, so they come before this shift to
        // document coordinates.
        painter.translate(r.left - m_scrollX, r.top - m_scrollY);
        QAbstractTextDocumentLayout::PaintContext context;
        // A position of -1 draws no caret.
        context.cursorPosition = m_focused ? m_cursor.position() : -1;
        context.palette.setColor(QPalette::Text, m_format.foreground().color());
        if (showSelection && m_cursor.hasSelection()) {
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = m_cursor;
            selection.format.setBackground(qcolour(highlight));
            selection.format.setForeground(qcolour(highlightText));
            context.selections.append(selection);
        }
        if (bits(TXTBIT_USEPASSWORD)) {
            // One password character for each character, without selection.
            WCHAR mask = 0;
            m_host->TxGetPasswordChar(&mask);
            // A temporary document with the same font, width and options is drawn instead, so the
            // real text never reaches the painter. Paragraph breaks count as characters too: a
            // length of 6 draws six marks, "*" if the host names none.
            QTextDocument masked;
            masked.setDocumentMargin(0);
            masked.setDefaultFont(m_format.font());
            masked.setDefaultTextOption(m_document.defaultTextOption());
            masked.setTextWidth(m_document.textWidth());
            masked.setPlainText(QString(length(), QChar(mask ? mask : L'*')));
            context.selections.clear();
            masked.documentLayout()->draw(&painter, context);
            return;
        }
        m_document.documentLayout()->draw(&painter, context);
    });
    return S_OK;
}

// What a caller gets through GetProcAddress. *services is cleared before the other checks, so
// after a failure it is null and not a stale pointer.
HRESULT createTextServices(IUnknown *outer, ITextHost *host, IUnknown **services)
{
    if (!services)
        return E_POINTER;
    *services = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!host)
        return E_INVALIDARG;
    // Text layout needs the desktop's fonts.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return E_FAIL;
    *services = static_cast<ITextServices *>(new TextServices(host));
    return S_OK;
}
} // namespace

// Objects already created do not consult this and go on working.
void setTextServicesAvailable(bool available)
{
    textServicesAvailable = available;
}

bool textServicesPresent()
{
    return textServicesAvailable;
}

// The type is lost here: the caller must cast back to CreateTextServicesFunction before calling.
FARPROC textServicesEntry()
{
    return reinterpret_cast<FARPROC>(&createTextServices);
}

} // namespace windows
} // namespace platform
