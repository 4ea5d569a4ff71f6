// The CLIPBOARD selection of the display: the serving connection and its
// thread (targets, pieces of large targets), and the reading connection with
// its bounded waits.

#include "Win32X11Clipboard.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace win32 {

namespace {

// Targets above this size go piece by piece, each piece this size.
constexpr size_t kPieceBytes = 64 * 1024;
// How long a reader waits for any one answer of the owner.
constexpr int kAnswerMilliseconds = 3000;

// Atom numbers belong to the display, not to a connection, so the values interned on the serving
// and the reading connection name the same things. OpenConnection fills them in before any other
// use.
struct Atoms {
    xcb_atom_t clipboard { 0 };
    xcb_atom_t targets { 0 };
    xcb_atom_t incr { 0 };
    xcb_atom_t timestamp { 0 };
    xcb_atom_t property { 0 };
};

// One round trip to the display. The 0 asks it to create the atom when the name is new, so
// XCB_ATOM_NONE comes back only when the request fails. The length travels as 16 bits, so a name
// must stay below 65536 bytes.
xcb_atom_t Intern(xcb_connection_t* connection, const std::string& name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The name in the reply has no terminating zero, hence the explicit length. A failed lookup gives
// an empty string, which X11ClipboardTargets skips.
std::string AtomName(xcb_connection_t* connection, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    std::string name;
    if (reply != nullptr)
        name.assign(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply)));
    free(reply);
    return name;
}

// An unmapped window that takes property changes.
bool OpenConnection(xcb_connection_t*& r_connection, xcb_window_t& r_window, Atoms& r_atoms)
{
    r_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect hands back a connection object even when it fails, and that object still has to
    // be disconnected. The null left behind tells X11ClipboardClose that there is nothing to
    // close.
    if (xcb_connection_has_error(r_connection)) {
        xcb_disconnect(r_connection);
        r_connection = nullptr;
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(r_connection)).data;
    r_window = xcb_generate_id(r_connection);
    // The reader learns of new pieces from property events on this window, which arrive only if
    // selected here. Selection events need no mask.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(r_connection, XCB_COPY_FROM_PARENT, r_window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    r_atoms.clipboard = Intern(r_connection, "CLIPBOARD");
    r_atoms.targets = Intern(r_connection, "TARGETS");
    r_atoms.incr = Intern(r_connection, "INCR");
    r_atoms.timestamp = Intern(r_connection, "TIMESTAMP");
    r_atoms.property = Intern(r_connection, "QV_WIN32_SELECTION");
    xcb_flush(r_connection);
    return true;
}

// A target being handed over piece by piece to one requestor.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    // Shared with the offer, so a transfer under way keeps its bytes when a later publish or
    // release replaces that offer.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // How many bytes have been handed over. It equals the size once only the closing empty piece
    // is left.
    size_t offset;
};

// The bytes pointer is set even for an empty target, so Answer can tell an offered target without
// data from one that is not offered.
struct Target {
    xcb_atom_t atom;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

// What one selection offers while this process owns it.
struct Offer {
    std::vector<Target> targets;
    bool owned { false };
};

// Two threads use the connection: Serve takes events from it while publishing and releasing send
// requests on it, which xcb allows. The window and atoms are set before the thread starts and only
// read afterwards. The offers are shared and need the lock for as long as the thread runs.
struct Server {
    xcb_connection_t* connection { nullptr };
    xcb_window_t window { 0 };
    Atoms atoms;
    std::thread thread;
    int wake[2] { -1, -1 };
    std::atomic<bool> stop { false };
    std::mutex lock; // the offers
    std::map<xcb_atom_t, Offer> offers; // by selection
    std::vector<Transfer> transfers; // the thread's alone
};

// Kept apart from the serving connection because WaitFor throws away events it is not looking for,
// which there could be requests to answer. It also lets this process read its own selection: the
// serving thread answers while the caller waits.
struct Reader {
    xcb_connection_t* connection { nullptr };
    xcb_window_t window { 0 };
    Atoms atoms;
};

// Nothing here but the server's offers has a lock, so calls to the public functions must not
// overlap between threads.
struct State {
    bool asked { false };
    bool active { false };
    Server server;
    Reader reader;
};

// Never destroyed: the serving thread may still run while the process ends.
State& TheState()
{
    static State* s_state = new State;
    return *s_state;
}

// A property of XCB_ATOM_NONE tells the requestor that it was refused. With an empty event mask
// the display sends the event to the client that created the requestor window. Nothing is flushed
// here; Answer does that once at its end.
void Notify(Server& server, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t notify {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(server.connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

// Runs on the serving thread. The property has to be written before the notification goes out,
// because the requestor reads it as soon as it is told. A request for a selection not owned, or a
// target not offered, is refused at once, so the requestor need not wait for its own timeout.
void Answer(Server& server, const xcb_selection_request_event_t& request)
{
    // Old clients name no property: the target is the property then.
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // These two are answered without being published, so an owner with an empty target list still
    // offers them. Three published targets make a TARGETS answer of five atoms.
    std::vector<xcb_atom_t> offered { server.atoms.targets, server.atoms.timestamp };
    bool owned = false;
    {
        // The lock covers only the lookup. The copied pointer keeps the bytes alive while they are
        // sent, even if another thread publishes meanwhile.
        std::lock_guard<std::mutex> guard(server.lock);
        auto offer = server.offers.find(request.selection);
        owned = offer != server.offers.end() && offer->second.owned;
        if (owned)
            for (const Target& target : offer->second.targets) {
                offered.push_back(target.atom);
                if (target.atom == request.target) bytes = target.bytes;
            }
    }
    if (!owned) {
        Notify(server, request, XCB_ATOM_NONE);
    } else if (request.target == server.atoms.targets) {
        xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
            uint32_t(offered.size()), offered.data());
        Notify(server, request, property);
    } else if (request.target == server.atoms.timestamp) {
        const uint32_t time = XCB_CURRENT_TIME;
        xcb_change_property(
            server.connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1, &time);
        Notify(server, request, property);
    } else if (bytes == nullptr) {
        Notify(server, request, XCB_ATOM_NONE);
    } else if (bytes->size() <= kPieceBytes) {
        xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
            uint32_t(bytes->size()), bytes->data());
        Notify(server, request, property);
    } else {
        // The size first; each deletion of the property asks for the next
        // piece, and an empty piece ends the transfer.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Selected before the size is written, so that the requestor's first deletion cannot be
        // missed. Event masks are kept per client, so the requestor's own selection on its window
        // is untouched.
        xcb_change_window_attributes(server.connection, request.requestor, XCB_CW_EVENT_MASK, &mask);
        const uint32_t size = uint32_t(bytes->size());
        xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, request.requestor, property, server.atoms.incr, 32,
            1, &size);
        server.transfers.push_back({ request.requestor, property, request.target, bytes, 0 });
        Notify(server, request, property);
    }
    xcb_flush(server.connection);
}

// The first deletion is that of the size property and brings the first piece. A target of 150000
// bytes goes as 65536, 65536 and 18928 bytes, then as an empty piece at the fourth deletion.
// Deletions that match no transfer are ignored.
void NextPiece(Server& server, const xcb_property_notify_event_t& event)
{
    if (event.state != XCB_PROPERTY_DELETE) return;
    for (size_t index = 0; index < server.transfers.size(); index++) {
        Transfer& transfer = server.transfers[index];
        if (transfer.requestor != event.window || transfer.property != event.atom) continue;
        const size_t left = transfer.bytes->size() - transfer.offset;
        const size_t piece = left < kPieceBytes ? left : kPieceBytes;
        xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
            transfer.type, 8, uint32_t(piece), transfer.bytes->data() + transfer.offset);
        transfer.offset += piece;
        if (piece == 0) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(server.connection, transfer.requestor, XCB_CW_EVENT_MASK, &none);
            // The erase leaves the transfer reference dangling, so nothing may use it after this.
            server.transfers.erase(server.transfers.begin() + long(index));
        }
        xcb_flush(server.connection);
        return;
    }
}

// The body of the serving thread. It empties the event queue before it sleeps, since queued events
// do not make the socket readable again. It ends on the stop flag or a broken connection, and
// X11ClipboardClose joins it either way.
void Serve(Server& server)
{
    pollfd watched[2] = { { xcb_get_file_descriptor(server.connection), POLLIN, 0 }, { server.wake[0], POLLIN, 0 } };
    while (!server.stop.load()) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(server.connection)) {
            // The top bit marks events sent by another client and is masked off so that those
            // match too: a sent selection notification arrives as 159, and 159 & 0x7F is 31.
            switch (event->response_type & 0x7F) {
            case XCB_SELECTION_REQUEST:
                Answer(server, *reinterpret_cast<xcb_selection_request_event_t*>(event));
                break;
            case XCB_PROPERTY_NOTIFY:
                NextPiece(server, *reinterpret_cast<xcb_property_notify_event_t*>(event));
                break;
            case XCB_SELECTION_CLEAR: {
                std::lock_guard<std::mutex> guard(server.lock);
                // Only the flag changes; the old targets stay stored but are no longer offered.
                server.offers[reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection].owned = false;
                break;
            }
            default:
                break;
            }
            free(event);
        }
        if (xcb_connection_has_error(server.connection)) break;
        // The time limit matters: a publishing thread that waits for a reply may read events off
        // the socket into xcb's queue, where this poll does not see them. They are then picked up
        // after at most half a second.
        poll(watched, 2, 500);
    }
}

// May stop half way. X11ClipboardClose copes with that because whatever was not opened still holds
// its null, -1 or unstarted value.
bool Open(State& state)
{
    if (!OpenConnection(state.server.connection, state.server.window, state.server.atoms)) return false;
    if (!OpenConnection(state.reader.connection, state.reader.window, state.reader.atoms) || pipe(state.server.wake) != 0) {
        X11ClipboardClose();
        return false;
    }
    // An earlier close leaves the flag set, and a new thread would then end at once. The pipe and
    // connection must also exist by now, since Serve collects their descriptors once, at its
    // start.
    state.server.stop = false;
    state.server.thread = std::thread([&server = state.server] { Serve(server); });
    return true;
}

// The next event of the reader's that the test accepts, waiting at most the
// answer time; null when none comes.
template<typename Accept> xcb_generic_event_t* WaitFor(Reader& reader, Accept accept)
{
    // The limit is for one wait. A target of 150000 bytes read in pieces of 65536 takes five
    // waits, one for the notification and four for pieces, each with its own three seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMilliseconds);
    for (;;) {
        // Reading a reply can queue events as well, so the queue is emptied before each poll.
        // Events not accepted are freed and lost; an accepted one belongs to the caller, who must
        // free it.
        while (xcb_generic_event_t* event = xcb_poll_for_event(reader.connection)) {
            if (accept(event)) return event;
            free(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(reader.connection)) return nullptr;
        pollfd watched { xcb_get_file_descriptor(reader.connection), POLLIN, 0 };
        poll(&watched, 1, int(left.count()));
    }
}

// The whole of the reader's property (deleting it when asked), with its type.
bool ReadProperty(Reader& reader, bool remove, std::vector<uint8_t>& x_bytes, xcb_atom_t& r_type)
{
    // The length is counted in units of four bytes, hence the division. The bytes are appended to
    // what the caller already has, which lets Convert gather pieces in one vector.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(reader.connection,
        xcb_get_property(reader.connection, remove, reader.window, reader.atoms.property, XCB_GET_PROPERTY_TYPE_ANY, 0,
            UINT32_MAX / 4),
        nullptr);
    if (reply == nullptr) return false;
    r_type = reply->type;
    const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    if (length > 0) x_bytes.insert(x_bytes.end(), value, value + length);
    free(reply);
    return true;
}

// On false, r_bytes may hold part of a target, so callers must go by the result.
bool Convert(
    Reader& reader, xcb_atom_t selection, xcb_atom_t target, std::vector<uint8_t>& r_bytes, xcb_atom_t& r_type)
{
    r_bytes.clear();
    // Removes anything left by an earlier conversion that timed out, so it is not taken for this
    // answer.
    xcb_delete_property(reader.connection, reader.window, reader.atoms.property);
    xcb_convert_selection(
        reader.connection, reader.window, selection, target, reader.atoms.property, XCB_CURRENT_TIME);
    xcb_flush(reader.connection);
    xcb_generic_event_t* event = WaitFor(reader, [](xcb_generic_event_t* event) {
        return (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
    });
    if (event == nullptr) return false;
    const bool answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property != XCB_ATOM_NONE;
    free(event);
    if (!answered || !ReadProperty(reader, false, r_bytes, r_type)) return false;
    // Any other type means that the property already holds the whole target.
    if (r_type != reader.atoms.incr) {
        xcb_delete_property(reader.connection, reader.window, reader.atoms.property);
        xcb_flush(reader.connection);
        return true;
    }
    // Piece by piece: deleting the property asks for the next one, and an
    // empty one ends the target.
    r_bytes.clear();
    // This asks for the first piece. The event for the size property itself normally comes before
    // the selection notification, as with Answer, and was dropped during that wait, so the next
    // new value is a real piece.
    xcb_delete_property(reader.connection, reader.window, reader.atoms.property);
    xcb_flush(reader.connection);
    for (;;) {
        const xcb_atom_t property = reader.atoms.property;
        event = WaitFor(reader, [property](xcb_generic_event_t* event) {
            if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            return notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (event == nullptr) return false;
        free(event);
        const size_t before = r_bytes.size();
        // Reading with removal takes the piece and asks for the next in one request. The type is
        // overwritten each time, so the caller gets that of the closing empty piece.
        if (!ReadProperty(reader, true, r_bytes, r_type)) return false;
        xcb_flush(reader.connection);
        if (r_bytes.size() == before) return true;
    }
}

} // namespace

// Opens both connections and starts the thread on first use, so the other public functions call it
// before they touch the state.
bool X11ClipboardActive()
{
    State& state = TheState();
    if (!state.asked) {
        state.asked = true;
        const char* backend = getenv("QV_WIN32_BACKEND");
        state.active = backend != nullptr && strcmp(backend, "x11") == 0 && Open(state);
    }
    return state.active;
}

// The display is asked who owns the selection afterwards, because setting an owner gives no reply
// of its own. The names are interned before the lock is taken, so that the serving thread is not
// held up by round trips.
bool X11ClipboardPublish(std::vector<SelectionTarget> targets, const char* selection)
{
    if (!X11ClipboardActive()) return false;
    Server& server = TheState().server;
    const xcb_atom_t selection_atom = Intern(server.connection, selection);
    std::vector<Target> atoms;
    for (SelectionTarget& target : targets)
        atoms.push_back({ Intern(server.connection, target.name),
            std::make_shared<const std::vector<uint8_t>>(std::move(target.bytes)) });
    {
        std::lock_guard<std::mutex> guard(server.lock);
        // Stored before ownership is claimed, since a request can arrive as soon as the display
        // names the new owner. It replaces the whole earlier offer for this selection.
        server.offers[selection_atom] = Offer { std::move(atoms), true };
    }
    xcb_set_selection_owner(server.connection, server.window, selection_atom, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        server.connection, xcb_get_selection_owner(server.connection, selection_atom), nullptr);
    const bool owner = reply != nullptr && reply->owner == server.window;
    free(reply);
    if (!owner) {
        std::lock_guard<std::mutex> guard(server.lock);
        server.offers[selection_atom].owned = false;
    }
    return owner;
}

// Concerns CLIPBOARD alone; other published selections stay owned. The ownership check has let go
// of the lock by the time it is taken again here, as a std::mutex may not be locked twice by one
// thread.
void X11ClipboardRelease()
{
    if (!X11ClipboardOwned()) return;
    Server& server = TheState().server;
    {
        std::lock_guard<std::mutex> guard(server.lock);
        server.offers[server.atoms.clipboard] = Offer {};
    }
    xcb_set_selection_owner(server.connection, XCB_NONE, server.atoms.clipboard, XCB_CURRENT_TIME);
    xcb_flush(server.connection);
}

// Reads the flag without asking the display. A loss shows once the serving thread has handled the
// clear event.
bool X11ClipboardOwned()
{
    if (!X11ClipboardActive()) return false;
    Server& server = TheState().server;
    std::lock_guard<std::mutex> guard(server.lock);
    auto offer = server.offers.find(server.atoms.clipboard);
    return offer != server.offers.end() && offer->second.owned;
}

bool X11ClipboardTargets(std::vector<std::string>& r_targets, const char* selection)
{
    r_targets.clear();
    if (!X11ClipboardActive()) return false;
    Reader& reader = TheState().reader;
    std::vector<uint8_t> bytes;
    xcb_atom_t type = 0;
    if (!Convert(reader, Intern(reader.connection, selection), reader.atoms.targets, bytes, type)
        || type != XCB_ATOM_ATOM)
        return false;
    // The atoms come as packed four-byte values, copied out because the buffer is plain bytes. An
    // incomplete tail is ignored: 10 bytes give two atoms. Every name kept costs a round trip.
    for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4) {
        xcb_atom_t atom = 0;
        memcpy(&atom, bytes.data() + offset, 4);
        if (atom == reader.atoms.targets || atom == reader.atoms.timestamp || atom == XCB_ATOM_NONE) continue;
        std::string name = AtomName(reader.connection, atom);
        if (!name.empty()) r_targets.push_back(std::move(name));
    }
    return true;
}

// The type the owner answers with is dropped, so the caller gets the bytes whatever type they were
// labelled with.
bool X11ClipboardFetch(const std::string& target, std::vector<uint8_t>& r_bytes, const char* selection)
{
    r_bytes.clear();
    if (!X11ClipboardActive()) return false;
    Reader& reader = TheState().reader;
    xcb_atom_t type = 0;
    const xcb_atom_t atom = Intern(reader.connection, target);
    return atom != XCB_ATOM_NONE && Convert(reader, Intern(reader.connection, selection), atom, r_bytes, type);
}

// The thread must have ended before anything is closed or cleared, because it uses the connection,
// the pipe and the transfers, and the offers are cleared here without the lock.
void X11ClipboardClose()
{
    State& state = TheState();
    Server& server = state.server;
    if (server.thread.joinable()) {
        server.stop = true;
        // Wakes the poll at once instead of after its time limit. The flag is set first, so the
        // woken thread sees it. The byte is not read; it goes with the pipe.
        if (write(server.wake[1], "x", 1) < 0) {
        }
        server.thread.join();
    }
    for (int& end : server.wake)
        if (end >= 0) {
            close(end);
            end = -1;
        }
    // Disconnecting also destroys the window, which ends any ownership still held on the display.
    if (server.connection != nullptr) xcb_disconnect(server.connection);
    if (state.reader.connection != nullptr) xcb_disconnect(state.reader.connection);
    server.connection = nullptr;
    state.reader.connection = nullptr;
    server.offers.clear();
    server.transfers.clear();
    // Lets the next X11ClipboardActive read the environment and open the display again.
    state.asked = false;
    state.active = false;
}

} // namespace win32
