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
#include <memory>

namespace CellClipboard {

namespace {

constexpr int kAnswerMs = 2000;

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

    // Runs the events (no user input) until done() holds; false when the owner took too long.
    template<typename Done> bool waitFor(Done done)
    {
        QDeadlineTimer deadline(kAnswerMs);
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

// The property's bytes and type; deleted once read.
bool takeProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, QByteArray &bytes,
    xcb_atom_t *type = nullptr)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
        xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
    if (!reply)
        return false;
    if (type)
        *type = reply->type;
    // The announcement of a text sent in parts holds its size as a 32-bit number.
    if (reply->format != 8 && reply->format != 32)
        return false;
    bytes = QByteArray(
        static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    return true;
}

} // namespace

bool readXcbText(QString &text)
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
    const xcb_atom_t incremental = internAtom(connection, "INCR");
    const xcb_atom_t property = internAtom(connection, "YDK_CELL_PASTE");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!clipboard || !utf8 || !incremental || !property || !screen)
        return false;

    // A window of our own receives the text, so Qt's clipboard windows never see it.
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    SelectionAnswers answers(window, property);
    xcb_convert_selection(connection, window, clipboard, utf8, property, XCB_CURRENT_TIME);
    xcb_flush(connection);

    // Parts are decoded as they come, so the bytes of a large text are never held whole beside
    // its characters.
    bool read = false;
    QTextDecoder decoder(QTextCodec::codecForMib(106)); // UTF-8
    QByteArray bytes;
    xcb_atom_t type = XCB_ATOM_NONE;
    if (answers.waitFor([&] { return answers.notified; }) && answers.stored) {
        // Reading deletes the property; an owner sending parts writes the next one then.
        answers.newParts = 0;
        if (takeProperty(connection, window, property, bytes, &type) && type == incremental) {
            quint32 announced = 0;
            if (bytes.size() >= int(sizeof(announced)))
                std::memcpy(&announced, bytes.constData(), sizeof(announced));
            text.clear();
            text.reserve(int(std::min<quint32>(announced, 256u * 1024 * 1024)));
            bool more = true;
            xcb_flush(connection);
            while (more && answers.waitFor([&] { return answers.newParts > 0; })) {
                --answers.newParts;
                more = takeProperty(connection, window, property, bytes) && !bytes.isEmpty();
                text += decoder.toUnicode(bytes);
                xcb_flush(connection);
            }
            read = !more;
        } else if (type == utf8) {
            text = decoder.toUnicode(bytes);
            read = true;
        }
    }
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    if (!read) {
        qCInfo(lcCell) << "the clipboard's text is not read from the X server; Qt's is taken";
        text.clear();
        return false;
    }
    text.squeeze();
    return true;
}

} // namespace CellClipboard
