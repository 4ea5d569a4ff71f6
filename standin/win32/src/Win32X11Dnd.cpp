// Drops from the display's clients into the desktop's windows: the XDND
// messages of one drag at a time, answered on the mirror window's connection.

#include "Win32X11Dnd.h"

#include "Win32X11Clipboard.h"
#include "Win32X11DragImage.h"
#include "oleidl.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

namespace {

constexpr uint32_t kVersion = 5;

struct DndAtoms {
    xcb_atom_t aware { 0 };
    xcb_atom_t enter { 0 };
    xcb_atom_t position { 0 };
    xcb_atom_t status { 0 };
    xcb_atom_t leave { 0 };
    xcb_atom_t drop { 0 };
    xcb_atom_t finished { 0 };
    xcb_atom_t copy { 0 };
    xcb_atom_t move { 0 };
    xcb_atom_t link { 0 };
    xcb_atom_t type_list { 0 };
};

// The atoms of the display's connection, interned again for each mirror
// window, since a later display may be another server.
DndAtoms s_atoms;

void InternAtoms(xcb_connection_t* connection)
{
    // The requests go out together and their replies come back in one trip.
    const char* const names[] = { "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
        "XdndFinished", "XdndActionCopy", "XdndActionMove", "XdndActionLink", "XdndTypeList" };
    xcb_atom_t* const slots[] = { &s_atoms.aware, &s_atoms.enter, &s_atoms.position, &s_atoms.status,
        &s_atoms.leave, &s_atoms.drop, &s_atoms.finished, &s_atoms.copy, &s_atoms.move, &s_atoms.link,
        &s_atoms.type_list };
    constexpr size_t kCount = sizeof names / sizeof names[0];
    xcb_intern_atom_cookie_t cookies[kCount];
    for (size_t index = 0; index < kCount; index++)
        cookies[index] = xcb_intern_atom(connection, 0, uint16_t(strlen(names[index])), names[index]);
    for (size_t index = 0; index < kCount; index++) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[index], nullptr);
        *slots[index] = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
}

// The drag now over one of the mirror windows.
struct IncomingDrag {
    xcb_window_t source { 0 };
    IDataObject* data { nullptr };
    HWND window { nullptr };
    IDropTarget* target { nullptr };
    DWORD offered { DROPEFFECT_NONE };
    DWORD effect { DROPEFFECT_NONE };
    POINTL point {};
};
IncomingDrag s_drag;

void Leave()
{
    if (s_drag.target != nullptr) s_drag.target->DragLeave();
    if (s_drag.data != nullptr) s_drag.data->Release();
    s_drag = IncomingDrag {};
}

DWORD EffectOfAction(const DndAtoms& atoms, xcb_atom_t action)
{
    if (action == atoms.move) return DROPEFFECT_MOVE;
    if (action == atoms.link) return DROPEFFECT_LINK;
    return DROPEFFECT_COPY;
}

xcb_atom_t ActionOfEffect(const DndAtoms& atoms, DWORD effect)
{
    if ((effect & DROPEFFECT_MOVE) != 0) return atoms.move;
    if ((effect & DROPEFFECT_COPY) != 0) return atoms.copy;
    if ((effect & DROPEFFECT_LINK) != 0) return atoms.link;
    return XCB_ATOM_NONE;
}

void Reply(xcb_connection_t* connection, xcb_window_t to, xcb_window_t from, xcb_atom_t type, uint32_t first,
    uint32_t second, uint32_t third, uint32_t fourth)
{
    xcb_client_message_event_t reply {};
    reply.response_type = XCB_CLIENT_MESSAGE;
    reply.format = 32;
    reply.window = to;
    reply.type = type;
    reply.data.data32[0] = from;
    reply.data.data32[1] = first;
    reply.data.data32[2] = second;
    reply.data.data32[3] = third;
    reply.data.data32[4] = fourth;
    xcb_send_event(connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(connection);
}

// The window under the point becomes the drag's: the last one is left and
// the new one entered.
void MoveTo(POINTL point)
{
    s_drag.point = point;
    const HWND window = WindowFromPoint(POINT { point.x, point.y });
    if (window != s_drag.window) {
        if (s_drag.target != nullptr) s_drag.target->DragLeave();
        s_drag.window = window;
        s_drag.target = DropTargetOf(window);
        DWORD effect = s_drag.offered;
        if (s_drag.target != nullptr) s_drag.target->DragEnter(s_drag.data, MK_LBUTTON, point, &effect);
    }
    s_drag.effect = DROPEFFECT_NONE;
    if (s_drag.target == nullptr) return;
    DWORD effect = s_drag.offered;
    s_drag.target->DragOver(MK_LBUTTON, point, &effect);
    s_drag.effect = effect & s_drag.offered;
}

// The types an enter message offers: the source's type list when its first
// bit says so, else the three in the message; none in either is left out.
std::vector<xcb_atom_t> DragTypes(xcb_connection_t* connection, const xcb_client_message_event_t& message)
{
    std::vector<xcb_atom_t> types;
    if ((message.data.data32[1] & 1) != 0) {
        // A bounded read: more than this many types is no list a source sends.
        constexpr uint32_t kMostTypes = 1024;
        xcb_get_property_reply_t* list = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, message.data.data32[0], s_atoms.type_list, XCB_ATOM_ATOM, 0, kMostTypes),
            nullptr);
        if (list != nullptr && list->format == 32 && list->type == XCB_ATOM_ATOM) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
            const int count = xcb_get_property_value_length(list) / 4;
            for (int index = 0; index < count; index++)
                if (atoms[index] != XCB_ATOM_NONE) types.push_back(atoms[index]);
        }
        free(list);
        if (!types.empty()) return types;
    }
    for (size_t index = 2; index < 5; index++)
        if (message.data.data32[index] != XCB_ATOM_NONE) types.push_back(message.data.data32[index]);
    return types;
}

// The atoms' names, asked for together; an atom the display does not know
// is left out.
std::vector<std::string> AtomNames(xcb_connection_t* connection, const std::vector<xcb_atom_t>& atoms)
{
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (xcb_atom_t atom : atoms) cookies.push_back(xcb_get_atom_name(connection, atom));
    std::vector<std::string> names;
    for (xcb_get_atom_name_cookie_t cookie : cookies) {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection, cookie, nullptr);
        if (reply != nullptr)
            names.emplace_back(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply)));
        free(reply);
    }
    return names;
}

} // namespace

void X11DndMakeAware(xcb_connection_t* connection, xcb_window_t window)
{
    InternAtoms(connection);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, s_atoms.aware, XCB_ATOM_ATOM, 32, 1, &kVersion);
}

bool X11DndClientMessage(xcb_connection_t* connection, const xcb_client_message_event_t& message)
{
    const DndAtoms& atoms = s_atoms;
    if (atoms.aware == 0) return false;
    const xcb_window_t source = message.data.data32[0];
    if (message.type == atoms.enter) {
        Leave();
        s_drag.source = source;
        // The drag's types are in the message, or all of them in the
        // source's type list when there are more than three; their data is
        // read from the drag's selection only when a format is asked for.
        s_drag.data = CreateSelectionDataObject(
            AtomNames(connection, DragTypes(connection, message)), "XdndSelection");
        return true;
    }
    if (message.type == atoms.position) {
        if (source != s_drag.source || s_drag.data == nullptr) return true;
        const uint32_t packed = message.data.data32[2];
        s_drag.offered = EffectOfAction(atoms, message.data.data32[4]);
        MoveTo(POINTL { LONG(int16_t(packed >> 16)), LONG(int16_t(packed & 0xFFFF)) });
        // Accepting asks for every further position (bit 1), the empty
        // rectangle leaving none out.
        Reply(connection, source, message.window, atoms.status, s_drag.effect != DROPEFFECT_NONE ? 3u : 2u, 0, 0,
            ActionOfEffect(atoms, s_drag.effect));
        return true;
    }
    if (message.type == atoms.leave) {
        if (source == s_drag.source) Leave();
        return true;
    }
    if (message.type == atoms.drop) {
        if (source != s_drag.source) return true;
        DWORD effect = DROPEFFECT_NONE;
        if (s_drag.target != nullptr && s_drag.effect != DROPEFFECT_NONE) {
            effect = s_drag.offered;
            s_drag.target->Drop(s_drag.data, 0, s_drag.point, &effect);
            effect &= s_drag.offered;
            s_drag.target = nullptr; // a drop ends the drag without a leave
        }
        Reply(connection, source, message.window, atoms.finished, effect != DROPEFFECT_NONE ? 1u : 0u,
            ActionOfEffect(atoms, effect), 0, 0);
        Leave();
        return true;
    }
    return false;
}

} // namespace win32

namespace win32 {

namespace {

// A drag from this process: the connection that grabs the pointer, the
// window the protocol's answers come to, and the client window under the
// pointer with what it answered.
struct OutgoingDrag {
    xcb_connection_t* connection { nullptr };
    xcb_window_t root { 0 };
    xcb_window_t window { 0 };
    DndAtoms atoms;
    std::vector<xcb_atom_t> types;
    xcb_window_t client { 0 };
    bool accepted { false };
    xcb_atom_t action { 0 };
};

constexpr int kDragWaitMilliseconds = 10000;
constexpr int kFinishWaitMilliseconds = 3000;

xcb_atom_t Intern(xcb_connection_t* connection, const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The top-level client window at the root point that takes drops, or 0.
xcb_window_t AwareWindowAt(OutgoingDrag& drag, int16_t x, int16_t y)
{
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        drag.connection, xcb_translate_coordinates(drag.connection, drag.root, drag.root, x, y), nullptr);
    const xcb_window_t child = at != nullptr ? at->child : 0;
    free(at);
    if (child == 0) return 0;
    xcb_get_property_reply_t* aware = xcb_get_property_reply(drag.connection,
        xcb_get_property(drag.connection, 0, child, drag.atoms.aware, XCB_ATOM_ATOM, 0, 1), nullptr);
    const bool takes = aware != nullptr && xcb_get_property_value_length(aware) >= 4;
    free(aware);
    return takes ? child : 0;
}

void Send(OutgoingDrag& drag, xcb_atom_t type, uint32_t second, uint32_t third, uint32_t fourth, uint32_t fifth)
{
    Reply(drag.connection, drag.client, drag.window, type, second, third, fourth, fifth);
}

DWORD KeysOfState(uint16_t state, bool pressed)
{
    DWORD keys = pressed ? DWORD(MK_LBUTTON) : 0;
    if ((state & XCB_MOD_MASK_SHIFT) != 0) keys |= MK_SHIFT;
    if ((state & XCB_MOD_MASK_CONTROL) != 0) keys |= MK_CONTROL;
    if ((state & XCB_MOD_MASK_1) != 0) keys |= MK_ALT;
    return keys;
}

// The next event of the drag's connection, waiting at most the time; null
// when none comes.
xcb_generic_event_t* NextEvent(OutgoingDrag& drag, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(drag.connection)) return event;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(drag.connection)) return nullptr;
        pollfd watched { xcb_get_file_descriptor(drag.connection), POLLIN, 0 };
        poll(&watched, 1, int(left.count()));
    }
}

// The first key of the keyboard's map that gives Escape, or 0.
xcb_keycode_t EscapeKeycode(xcb_connection_t* connection)
{
    constexpr xcb_keysym_t kEscape = 0xFF1B;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* map
        = xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
    if (map == nullptr) return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
    const int length = xcb_get_keyboard_mapping_keysyms_length(map);
    const int per_key = map->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    for (int index = 0; per_key > 0 && index < length && found == 0; index++)
        if (symbols[index] == kEscape) found = xcb_keycode_t(first + index / per_key);
    free(map);
    return found;
}

xcb_atom_t PreferredAction(const DndAtoms& atoms, DWORD allowed)
{
    if ((allowed & DROPEFFECT_COPY) != 0) return atoms.copy;
    if ((allowed & DROPEFFECT_MOVE) != 0) return atoms.move;
    return atoms.link;
}

} // namespace

HRESULT X11DoDragDrop(IDataObject* data_object, IDropSource* source, DWORD allowed, DWORD* r_effect)
{
    *r_effect = DROPEFFECT_NONE;
    // The data goes on the drag's selection, as on the clipboard.
    std::vector<ClipboardFormatBytes> formats;
    if (!ReadDataObjectFormats(data_object, formats)) return DRAGDROP_S_CANCEL;
    std::vector<SelectionTarget> targets = TargetsOfFormats(formats);
    OutgoingDrag drag;
    drag.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(drag.connection)) {
        xcb_disconnect(drag.connection);
        return DRAGDROP_S_CANCEL;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(drag.connection)).data;
    drag.root = screen->root;
    drag.window = xcb_generate_id(drag.connection);
    xcb_create_window(drag.connection, XCB_COPY_FROM_PARENT, drag.window, drag.root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    InternAtoms(drag.connection);
    drag.atoms = s_atoms;
    for (const SelectionTarget& target : targets) drag.types.push_back(Intern(drag.connection, target.name));
    // More types than the enter message's three go in the type list on the
    // drag's window, which the message's first bit points to.
    const bool listed = drag.types.size() > 3;
    if (listed)
        xcb_change_property(drag.connection, XCB_PROP_MODE_REPLACE, drag.window, drag.atoms.type_list,
            XCB_ATOM_ATOM, 32, uint32_t(drag.types.size()), drag.types.data());
    drag.types.resize(3 > drag.types.size() ? 3 : drag.types.size(), XCB_ATOM_NONE);
    X11ClipboardPublish(std::move(targets), "XdndSelection");
    const xcb_keycode_t escape = EscapeKeycode(drag.connection);

    xcb_grab_pointer_reply_t* grab = xcb_grab_pointer_reply(drag.connection,
        xcb_grab_pointer(drag.connection, 0, drag.root,
            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool grabbed = grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
    free(grab);
    // The keyboard too, so that Escape reaches the drag wherever the focus
    // is; a drag whose keyboard grab fails still runs, without Escape.
    xcb_grab_keyboard_reply_t* keyboard = xcb_grab_keyboard_reply(drag.connection,
        xcb_grab_keyboard(drag.connection, 0, drag.root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    free(keyboard);
    // The image the drag-source helper took for this data object follows
    // the pointer from where it is now until the drag ends.
    std::unique_ptr<X11DragImageWindow> image;
    DragImagePixels pixels;
    if (grabbed && DragImageOf(data_object, pixels)) {
        xcb_query_pointer_reply_t* pointer
            = xcb_query_pointer_reply(drag.connection, xcb_query_pointer(drag.connection, drag.root), nullptr);
        if (pointer != nullptr)
            image = std::make_unique<X11DragImageWindow>(
                drag.connection, screen, pixels, pointer->root_x, pointer->root_y);
        free(pointer);
    }

    IDropTarget* inside = nullptr; // a desktop window's target under the pointer
    HWND inside_window = nullptr;
    DWORD inside_effect = DROPEFFECT_NONE;
    POINTL point {};
    HRESULT result = DRAGDROP_S_CANCEL;
    auto leave = [&]() {
        if (inside != nullptr) inside->DragLeave();
        inside = nullptr;
        inside_window = nullptr;
        if (drag.client != 0) Send(drag, drag.atoms.leave, 0, 0, 0, 0);
        drag.client = 0;
        drag.accepted = false;
    };
    while (grabbed) {
        xcb_generic_event_t* event = NextEvent(drag, kDragWaitMilliseconds);
        if (event == nullptr) {
            leave();
            break;
        }
        bool input = false;
        bool escaped = false;
        DWORD keys = MK_LBUTTON;
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_KEY_PRESS) {
            auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            escaped = escape != 0 && press->detail == escape;
            keys = KeysOfState(press->state, (press->state & XCB_BUTTON_MASK_1) != 0);
            input = escaped;
        } else if (kind == XCB_MOTION_NOTIFY) {
            auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            point = POINTL { motion->root_x, motion->root_y };
            keys = KeysOfState(motion->state, true);
            if (image != nullptr) image->MoveTo(point.x, point.y);
            input = true;
        } else if (kind == XCB_BUTTON_RELEASE) {
            auto* release = reinterpret_cast<xcb_button_release_event_t*>(event);
            point = POINTL { release->root_x, release->root_y };
            keys = KeysOfState(release->state, release->detail != 1);
            input = true;
        } else if (kind == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == drag.atoms.status && message->data.data32[0] == drag.client) {
                drag.accepted = (message->data.data32[1] & 1) != 0;
                drag.action = message->data.data32[4];
            }
        }
        free(event);
        if (!input) continue;
        const HRESULT next = source->QueryContinueDrag(escaped ? TRUE : FALSE, keys);
        if (next == DRAGDROP_S_DROP) {
            if (inside != nullptr && inside_effect != DROPEFFECT_NONE) {
                DWORD effect = allowed;
                inside->Drop(data_object, keys, point, &effect);
                *r_effect = effect & allowed;
                inside = nullptr;
            } else if (drag.client != 0 && drag.accepted) {
                Send(drag, drag.atoms.drop, 0, XCB_CURRENT_TIME, 0, 0);
                // The client reads the data and says what it did.
                for (;;) {
                    xcb_generic_event_t* answer = NextEvent(drag, kFinishWaitMilliseconds);
                    if (answer == nullptr) break;
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(answer);
                    const bool finished = (answer->response_type & 0x7F) == XCB_CLIENT_MESSAGE
                        && message->type == drag.atoms.finished && message->data.data32[0] == drag.client;
                    if (finished && (message->data.data32[1] & 1) != 0)
                        *r_effect = EffectOfAction(drag.atoms, message->data.data32[2]) & allowed;
                    free(answer);
                    if (finished) break;
                }
                drag.client = 0;
            }
            leave();
            result = *r_effect != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
            break;
        }
        if (next != S_OK) {
            leave();
            break;
        }
        // A desktop window under the pointer takes the drag through its
        // target; another client's through the protocol.
        const HWND window = WindowFromPoint(POINT { point.x, point.y });
        const xcb_window_t client = window == nullptr ? AwareWindowAt(drag, int16_t(point.x), int16_t(point.y)) : 0;
        if (window != inside_window || client != drag.client) {
            leave();
            inside_window = window;
            inside = window != nullptr ? DropTargetOf(window) : nullptr;
            DWORD effect = allowed;
            if (inside != nullptr) inside->DragEnter(data_object, keys, point, &effect);
            drag.client = client;
            if (client != 0)
                Send(drag, drag.atoms.enter, (kVersion << 24) | (listed ? 1u : 0u), drag.types[0], drag.types[1],
                    drag.types[2]);
        }
        DWORD effect = DROPEFFECT_NONE;
        if (inside != nullptr) {
            effect = allowed;
            inside->DragOver(keys, point, &effect);
            inside_effect = effect &= allowed;
        } else if (drag.client != 0) {
            Send(drag, drag.atoms.position, 0, (uint32_t(uint16_t(point.x)) << 16) | uint16_t(point.y),
                XCB_CURRENT_TIME, PreferredAction(drag.atoms, allowed));
            effect = drag.accepted ? EffectOfAction(drag.atoms, drag.action) & allowed : DWORD(DROPEFFECT_NONE);
        }
        source->GiveFeedback(effect);
    }
    image.reset();
    xcb_ungrab_keyboard(drag.connection, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(drag.connection, XCB_CURRENT_TIME);
    // One round trip, so that the server has handled the last message to
    // the client before the connection goes.
    free(xcb_get_input_focus_reply(drag.connection, xcb_get_input_focus(drag.connection), nullptr));
    xcb_disconnect(drag.connection);
    return result;
}

} // namespace win32
