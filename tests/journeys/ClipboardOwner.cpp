// Another program that owns the clipboard and answers as it is told, for the journeys that paste
// what a hostile or slow program offers. It speaks the X protocol itself (no toolkit), so the
// text goes exactly as a program would send it: whole or in parts (INCR), fast or slow, or not
// at all.
//
//   ydkclipboardowner text  <bytes> <rows|han|cell>               the text in one property
//   ydkclipboardowner incr  <bytes> <rows|han|cell> <part> <pause ms> <announced>
//   ydkclipboardowner silent                                        offers text, never sends it
//   ydkclipboardowner integer                                       answers text with an INTEGER
//
// (slice() says what the patterns hold.) It prints "owning" once it owns the
// clipboard; sending in parts, "taken <bytes>" each time the reader took a part (deleted the
// property) and "gone" once the reader's window went away before the end. It ends when another
// program takes the clipboard.
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_connection_t *connection = nullptr;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Bytes [from, from + n) of the text: short rows of three cells ("rows"), rows of two cells of
// Chinese characters, three bytes each in UTF-8 ("han"), one cell of such characters
// ("hancell") or one cell of 'x' ("cell").
std::string slice(const std::string &pattern, unsigned long long from, size_t n)
{
    const std::string row = pattern == "rows" ? "1\t2\t3\r\n"
        : pattern == "han"                    ? "钢筋\t混凝土\r\n"
        : pattern == "hancell"                ? "钢"
                                              : "x";
    std::string s(n, 'x');
    for (size_t i = 0; i < n; ++i)
        s[i] = row[(from + i) % row.size()];
    return s;
}

void say(const char *what, unsigned long long n = 0)
{
    if (n)
        std::printf("%s %llu\n", what, n);
    else
        std::printf("%s\n", what);
    std::fflush(stdout);
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One transfer in parts to one reader.
struct Transfer
{
    bool active = false;
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0, type = 0;
    unsigned long long sent = 0, taken = 0;
    size_t lastPart = 0;
    bool waitingForDelete = false;
    bool finished = false; // the empty part is written
    long long nextAt = 0; // when the next part may go
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    const unsigned long long total = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    const std::string pattern = argc > 3 ? argv[3] : "rows";
    const size_t part = argc > 4 ? size_t(std::strtoull(argv[4], nullptr, 10)) : 65536;
    const long long pauseMs = argc > 5 ? std::atoll(argv[5]) : 0;
    const unsigned long long announced = argc > 6 ? std::strtoull(argv[6], nullptr, 10) : total;

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 3;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"), utf8 = atom("UTF8_STRING"),
                     incr = atom("INCR");
    // A property change on our own window gives the server's time for the ownership.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "owner");
    xcb_flush(connection);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t *e = xcb_wait_for_event(connection)) {
        const bool got = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (got)
            time = reinterpret_cast<xcb_property_notify_event_t *>(e)->time;
        std::free(e);
        if (got)
            break;
    }
    xcb_set_selection_owner(connection, window, clipboard, time);
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    if (!owner || owner->owner != window)
        return 4;
    std::free(owner);
    say("owning");

    Transfer t;
    auto writePart = [&] {
        const size_t n = size_t(std::min<unsigned long long>(part, total - t.sent));
        const std::string bytes = slice(pattern, t.sent, n);
        xcb_change_property(
            connection, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(n), bytes.data());
        t.sent += n;
        t.lastPart = n;
        t.finished = n == 0;
        t.waitingForDelete = true;
        xcb_flush(connection);
    };

    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        if (t.active && !t.waitingForDelete && nowMs() >= t.nextAt)
            writePart();
        xcb_generic_event_t *e = xcb_poll_for_event(connection);
        if (!e) {
            if (xcb_connection_has_error(connection))
                return 0;
            pollfd p {fd, POLLIN, 0};
            const long long wait = t.active && !t.waitingForDelete ? std::max(0LL, t.nextAt - nowMs()) : -1;
            poll(&p, 1, int(wait));
            continue;
        }
        const int kind = e->response_type & 0x7f;
        if (kind == 0 && t.active) {
            // The reader's window went away while we wrote to it.
            t.active = false;
            say("gone");
        } else if (kind == XCB_SELECTION_CLEAR) {
            std::free(e);
            return 0;
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e);
            if (t.active && p->window == t.requestor && p->atom == t.property && p->state == XCB_PROPERTY_DELETE
                && t.waitingForDelete) {
                t.waitingForDelete = false;
                if (t.type != incr) {
                    t.taken += t.lastPart;
                    say("taken", t.taken);
                }
                if (t.finished) {
                    t.active = false;
                    const uint32_t none = 0;
                    xcb_change_window_attributes(connection, t.requestor, XCB_CW_EVENT_MASK, &none);
                    xcb_flush(connection);
                } else {
                    t.type = utf8;
                    t.nextAt = nowMs() + (t.sent > 0 ? pauseMs : 0);
                }
            }
        } else if (kind == XCB_SELECTION_REQUEST) {
            const auto *r = reinterpret_cast<xcb_selection_request_event_t *>(e);
            xcb_selection_notify_event_t notify {};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = r->time;
            notify.requestor = r->requestor;
            notify.selection = r->selection;
            notify.target = r->target;
            notify.property = r->property ? r->property : r->target;
            bool answer = true;
            if (r->target == targets) {
                const xcb_atom_t offered[] = {targets, utf8};
                xcb_change_property(
                    connection, XCB_PROP_MODE_REPLACE, r->requestor, notify.property, XCB_ATOM_ATOM, 32, 2, offered);
            } else if (r->target != utf8 || t.active) {
                notify.property = XCB_NONE;
            } else if (mode == "silent") {
                answer = false;
            } else if (mode == "integer") {
                // Text-like bytes under a type that is no text.
                const std::string bytes = slice("rows", 0, 21);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, r->requestor, notify.property, XCB_ATOM_INTEGER,
                    8, uint32_t(bytes.size()), bytes.data());
            } else if (mode == "text") {
                const std::string bytes = slice(pattern, 0, size_t(total));
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, r->requestor, notify.property, utf8, 8,
                    uint32_t(bytes.size()), bytes.data());
            } else {
                // The announcement first; each part once the reader deleted the one before.
                t = Transfer();
                t.active = true;
                t.requestor = r->requestor;
                t.property = notify.property;
                t.type = incr;
                t.waitingForDelete = true;
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection, r->requestor, XCB_CW_EVENT_MASK, &mask);
                const uint32_t size = uint32_t(std::min<unsigned long long>(announced, 0xffffffffu));
                xcb_change_property(
                    connection, XCB_PROP_MODE_REPLACE, r->requestor, notify.property, incr, 32, 1, &size);
            }
            if (answer) {
                xcb_send_event(connection, 0, r->requestor, 0, reinterpret_cast<const char *>(&notify));
                xcb_flush(connection);
            }
        }
        std::free(e);
    }
}
