#include "CellClipboardXcb.h"

#include "CellLog.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTextCodec>
#include <QTextDecoder>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace CellClipboard {

namespace {

// The whole read, whatever the owner does: the user has the keyboard back within three seconds.
constexpr int kReadMs = 2000;
// A property is read this many 32-bit units at a time, so a large one is never held whole.
constexpr uint32_t kPieceUnits = 64 * 1024 / 4;

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The owner's answers to a window of ours, taken from the event stream Qt reads on this thread:
// the selection's arrival and, for a large text sent in parts (INCR), each new part.
class SelectionAnswers : public QAbstractNativeEventFilter
{
public:
    SelectionAnswers(xcb_window_t window, xcb_atom_t property)
        : m_window(window)
        , m_property(property)
    {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    }
    ~SelectionAnswers() override
    {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_SELECTION_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            if (notify->requestor != m_window)
                return false;
            notified = true;
            stored = notify->property != XCB_ATOM_NONE;
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (change->window != m_window || change->atom != m_property || change->state != XCB_PROPERTY_NEW_VALUE)
                return false;
            ++newParts;
        } else {
            return false;
        }
        if (m_loop)
            m_loop->quit();
        return true;
    }

    // Runs the events (no user input: the window repaints) until done() holds; false once the
    // read's deadline passed.
    template<typename Done> bool waitFor(const QDeadlineTimer &deadline, Done done)
    {
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QEventLoop loop;
            QTimer::singleShot(int(std::max<qint64>(1, deadline.remainingTime())), &loop, &QEventLoop::quit);
            m_loop = &loop;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            m_loop = nullptr;
        }
        return true;
    }

    bool notified = false;
    bool stored = false;
    int newParts = 0;

private:
    xcb_window_t m_window;
    xcb_atom_t m_property;
    QEventLoop *m_loop = nullptr;
};

// Text as it arrives: decoded piece by piece, watched against the paste's bounds, kept only
// while they hold.
class Arrival
{
public:
    explicit Arrival(Block &block)
        : m_block(block)
        , m_utf8(QTextCodec::codecForMib(106))
    {
    }

    // A UTF-8 character takes at most four bytes: more than four bytes a character announced
    // is a text past the paste's bound, whatever they hold.
    bool announce(quint64 bytes)
    {
        if (bytes / 4 > quint64(MaxTextLength))
            m_block.unread = Block::Unread::LongText;
        return m_block.unread == Block::Unread::No;
    }

    bool add(const char *bytes, int n, bool latin1)
    {
        const QString piece = latin1 ? QString::fromLatin1(bytes, n) : m_utf8.toUnicode(bytes, n);
        m_block.unread = m_watch.add(piece.constData(), piece.size());
        if (m_block.unread != Block::Unread::No)
            return false;
        m_block.text += piece;
        return true;
    }

private:
    Block &m_block;
    QTextDecoder m_utf8;
    ArrivingText m_watch;
};

// Reads the window's property a piece at a time, handing each piece to take(bytes, n, type,
// size of the whole property), and deletes it: an owner sending parts writes the next one then.
// An empty property is one empty piece: its type still counts (an INCR announcement may hold
// no size at all). False when there is no property, its type changes midway, or take() refuses
// a piece: the rest is not read.
template<typename Take>
bool readProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, Take take)
{
    bool read = true;
    xcb_atom_t type = XCB_ATOM_NONE;
    for (uint32_t offset = 0;;) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, kPieceUnits),
            nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE || (offset > 0 && reply->type != type)) {
            read = false;
            break;
        }
        type = reply->type;
        const int n = xcb_get_property_value_length(reply.get());
        if ((n > 0 || offset == 0)
            && !take(static_cast<const char *>(xcb_get_property_value(reply.get())), n, type,
                quint64(n) + reply->bytes_after)) {
            read = false;
            break;
        }
        if (reply->bytes_after == 0)
            break;
        offset += uint32_t(n) / 4;
    }
    xcb_delete_property(connection, window, property);
    xcb_flush(connection);
    return read;
}

} // namespace

bool readXcbText(Block &block)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !QAbstractEventDispatcher::instance())
        return false;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *connection
        = native ? static_cast<xcb_connection_t *>(native->nativeResourceForIntegration("connection")) : nullptr;
    if (!connection)
        return false;
    const xcb_atom_t clipboard = internAtom(connection, "CLIPBOARD");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    const xcb_atom_t plainUtf8 = internAtom(connection, "text/plain;charset=utf-8");
    const xcb_atom_t incremental = internAtom(connection, "INCR");
    const xcb_atom_t property = internAtom(connection, "YDK_CELL_PASTE");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!clipboard || !utf8 || !plainUtf8 || !incremental || !property || !screen)
        return false;
    // Only text becomes cells: a reply of another type (a number, a picture) is none.
    auto isText = [&](xcb_atom_t type) { return type == utf8 || type == plainUtf8 || type == XCB_ATOM_STRING; };

    // A window of our own receives the text, so Qt's clipboard windows never see it.
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    SelectionAnswers answers(window, property);
    // One deadline for the whole read: a part that comes just in time does not buy the next one
    // another wait.
    const QDeadlineTimer deadline(kReadMs);
    Arrival arrival(block);
    bool complete = false;
    for (const xcb_atom_t target : {utf8, plainUtf8, xcb_atom_t(XCB_ATOM_STRING)}) {
        answers.notified = false;
        xcb_convert_selection(connection, window, clipboard, target, property, XCB_CURRENT_TIME);
        xcb_flush(connection);
        if (!answers.waitFor(deadline, [&] { return answers.notified; })) {
            block.unread = Block::Unread::NoAnswer;
            break;
        }
        if (!answers.stored)
            continue; // not offered: the next text target
        // Deleting the announcement asks for the first part.
        answers.newParts = 0;
        bool parts = false;
        xcb_atom_t textType = XCB_ATOM_NONE;
        complete
            = readProperty(connection, window, property, [&](const char *bytes, int n, xcb_atom_t type, quint64 whole) {
                  if (type == incremental) {
                      // The size the owner announces is the least it will send; some announce
                      // none (an empty INCR property), and the parts alone tell.
                      quint32 announced = 0;
                      if (n >= int(sizeof(announced)))
                          std::memcpy(&announced, bytes, sizeof(announced));
                      parts = true;
                      return arrival.announce(announced);
                  }
                  if (textType == XCB_ATOM_NONE && !arrival.announce(whole))
                      return false;
                  textType = type;
                  return isText(type) && arrival.add(bytes, n, type == XCB_ATOM_STRING);
              });
        // Each part as it comes, until the empty one that ends them.
        while (complete && parts) {
            if (!answers.waitFor(deadline, [&] { return answers.newParts > 0; })) {
                block.unread = Block::Unread::NoAnswer;
                complete = false;
                break;
            }
            --answers.newParts;
            bool empty = true;
            complete
                = readProperty(connection, window, property, [&](const char *bytes, int n, xcb_atom_t type, quint64) {
                      if (n == 0)
                          return true; // the empty part that ends them
                      empty = false;
                      if (textType == XCB_ATOM_NONE)
                          textType = type;
                      return isText(type) && type == textType && arrival.add(bytes, n, type == XCB_ATOM_STRING);
                  });
            parts = !empty;
        }
        break;
    }
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    if (!complete || block.unread != Block::Unread::No) {
        if (block.unread != Block::Unread::No)
            qCInfo(lcCell) << "the clipboard's text is not read whole:" << int(block.unread);
        block.text = QString();
    }
    block.text.squeeze();
    return true;
}

} // namespace CellClipboard
