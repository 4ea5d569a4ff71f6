// The OLE clipboard on an X display (a virtual server of each test's own),
// with xclip and xsel as the other programs: text, HTML and file lists both
// ways, 4 MB both ways piece by piece, and the ownership another client
// takes away; drops from a drag source of the display's own onto a desktop
// window, their data fetched only as it is asked for; and drags out to a
// drop target of the display's own, with a type list, or cancelled by
// Escape, the drag's image following the pointer in a window of its own.

#include "XvfbDisplay.h"

#include <QVWin32Testing.h>
#include <objidl.h>
#include <oleidl.h>
#include <shobjidl.h>
#include <windows.h>
#include <wingdi.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Utf16(const std::u16string& text)
{
    std::string bytes;
    for (char16_t code : text) {
        bytes += char(code & 0xFF);
        bytes += char(code >> 8);
    }
    return bytes;
}

// A data object of this process: formats and their bytes in global memory.
class TestDataObject final : public IDataObject {
public:
    // The bytes are handed out exactly as stored, so any terminator or header a format needs must
    // already be in them. The order of the entries is the order in which the enumerator lists the
    // formats.
    struct Entry {
        UINT format;
        std::string bytes;
    };
    explicit TestDataObject(std::vector<Entry> entries)
        : m_entries(std::move(entries))
    {
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is kept in a local because the member no longer exists once the object has
        // deleted itself.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    // Answers the first entry with the wanted format and looks at cfFormat alone, not at the
    // aspect or the medium asked for. A call allocates a fresh block and leaves pUnkForRelease
    // null, so the receiver owns the block and frees it with ReleaseStgMedium.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* r_medium) override
    {
        for (const Entry& entry : m_entries) {
            if (entry.format != format->cfFormat) continue;
            r_medium->tymed = TYMED_HGLOBAL;
            r_medium->pUnkForRelease = nullptr;
            r_medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, entry.bytes.size());
            memcpy(GlobalLock(r_medium->hGlobal), entry.bytes.data(), entry.bytes.size());
            GlobalUnlock(r_medium->hGlobal);
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** r_enumerator) override;
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    // Private, so that Release is the one way to destroy the object; an instance on the stack or a
    // plain delete from outside does not compile.
    ~TestDataObject() = default;
    // The first reference belongs to whoever called new, which is why Publish and DragToPeer each
    // end with a Release of their own.
    ULONG m_references { 1 };
    std::vector<Entry> m_entries;
};

// Walks the entries of a TestDataObject in place rather than from a copy, so it holds a reference
// on the owner from its constructor to its destructor. Without that reference the list could go
// while a reader is still stepping through it.
class TestEnumerator final : public IEnumFORMATETC {
public:
    explicit TestEnumerator(TestDataObject* owner)
        : m_owner(owner)
    {
        m_owner->AddRef();
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    // Fills up to count formats and answers S_OK only when it filled them all. With four entries
    // and a count of 3, the first call gives three and S_OK, the second gives one and S_FALSE, so
    // a caller must still use what r_fetched reports. A null r_fetched is allowed.
    HRESULT Next(ULONG count, FORMATETC* r_formats, ULONG* r_fetched) override
    {
        ULONG fetched = 0;
        while (fetched < count && m_next < m_owner->Entries().size())
            r_formats[fetched++] = FORMATETC { CLIPFORMAT(m_owner->Entries()[m_next++].format), nullptr,
                DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        if (r_fetched != nullptr) *r_fetched = fetched;
        return fetched == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT Reset() override { return E_NOTIMPL; }
    HRESULT Clone(IEnumFORMATETC**) override { return E_NOTIMPL; }

private:
    ~TestEnumerator() { m_owner->Release(); }
    ULONG m_references { 1 };
    TestDataObject* m_owner;
    // Index of the next entry to hand out. It only moves forward and Reset is not implemented, so
    // a second walk needs a new enumerator from EnumFormatEtc.
    size_t m_next { 0 };
};

// Defined down here because it creates a TestEnumerator, whose own body in turn needs the complete
// TestDataObject. The new enumerator's first reference passes to the caller.
HRESULT TestDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** r_enumerator)
{
    *r_enumerator = new TestEnumerator(this);
    return S_OK;
}

// A peer program: its standard input written (and closed), its output read
// until it ends or the time is up.
struct Peer {
    // Stays -1 until the fork. The destructor tests for a value above zero because kill with -1
    // would signal every process this user may signal, and fork itself answers -1 when it fails.
    pid_t pid { -1 };
    int output { -1 };
    ~Peer()
    {
        if (pid > 0) {
            // A peer that owns a selection keeps running to serve it, so waiting without the
            // signal could block for good. The wait then reaps the process, and when it returns
            // the peer has ended.
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0) close(output);
    }
};

// Forks and runs a program with pipes on its standard input and output and its error output
// discarded. Null is answered if a pipe cannot be made. The returned Peer owns the process and the
// reading end of the output, so dropping it ends the program.
std::unique_ptr<Peer> Start(const std::vector<const char*>& arguments, const std::string& input)
{
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return nullptr;
    auto peer = std::make_unique<Peer>();
    peer->pid = fork();
    if (peer->pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, 2);
        // The child must not keep the writing end of its own input open, or it would never see
        // that input end, even after the parent has closed its copy.
        close(in[1]);
        close(out[0]);
        std::vector<char*> argv;
        for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
        // execvp finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when the program could not be run, with 127 as shells report a missing
        // command. _exit is used rather than exit so that the forked copy does not run the test
        // program's exit handlers or flush its buffered output a second time.
        _exit(127);
    }
    // The parent lets go of the child's two ends. If it kept the writing end of the output,
    // reading would never come to an end after the peer has exited.
    close(in[0]);
    close(out[1]);
    peer->output = out[0];
    // The input goes from a thread of its own, so that a large one cannot
    // stall against the peer's output.
    std::thread([fd = in[1], input] {
        // A pipe takes only what fits, so 4 MB go over many partial writes and the position
        // advances by what each one took. The thread is detached and may outlive Start, which is
        // why it holds its own copies of the descriptor and the input.
        size_t at = 0;
        while (at < input.size()) {
            const ssize_t written = write(fd, input.data() + at, input.size() - at);
            if (written <= 0) break;
            at += size_t(written);
        }
        // Closing the descriptor is what tells the peer that its input is complete; xclip and xsel
        // read up to that point before they offer the text.
        close(fd);
    }).detach();
    return peer;
}

// Runs the peer to its end and answers its output; the clipboard is served
// meanwhile by the stand-in's own thread.
std::string RunPeer(const std::vector<const char*>& arguments)
{
    // With an empty input the writing thread closes the pipe at once, so a peer that reads its
    // standard input sees the end immediately.
    std::unique_ptr<Peer> peer = Start(arguments, "");
    std::string output;
    // One limit for the whole run: a peer that hangs yields the output read so far after 20
    // seconds, and the test's comparison fails instead of the test standing still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buffer[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd watched { peer->output, POLLIN, 0 };
        // The short timeout brings the loop back to the deadline check at least every 200 ms. When
        // the peer closes its output, poll also returns, and the read below then answers zero,
        // which ends the loop.
        if (poll(&watched, 1, 200) <= 0) continue;
        const ssize_t read_bytes = read(peer->output, buffer, sizeof buffer);
        if (read_bytes <= 0) break;
        output.append(buffer, size_t(read_bytes));
    }
    return output;
}

// The bytes of the format on the clipboard now; "<none>" without it.
std::string Fetch(UINT format)
{
    IDataObject* data_object = nullptr;
    if (OleGetClipboard(&data_object) != S_OK) return "<no clipboard>";
    FORMATETC wanted { CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    std::string bytes = "<none>";
    if (data_object->GetData(&wanted, &medium) == S_OK) {
        const auto* start = static_cast<const char*>(GlobalLock(medium.hGlobal));
        // The copy takes the whole block by its size and does not stop at a terminator, so closing
        // zeros are part of the result and the tests' expected strings must include them.
        bytes.assign(start, GlobalSize(medium.hGlobal));
        GlobalUnlock(medium.hGlobal);
        // Frees the block, which is possible only because its bytes were copied out and the lock
        // was given back first.
        ReleaseStgMedium(&medium);
    }
    data_object->Release();
    return bytes;
}

// Waits (a bounded time) until another program's clipboard offers the
// format with other bytes than the stale ones, and answers its bytes.
std::string FetchOnceOffered(UINT format, const std::string& stale = "<none>")
{
    std::string bytes;
    // A hundred tries with 50 ms between them give the other program about five seconds. After
    // that the last answer is returned as it is, so the caller's comparison fails and shows what
    // was there.
    for (int tries = 0; tries < 100; tries++) {
        bytes = Fetch(format);
        // The stale bytes must match what Fetch returns byte for byte, terminator included where
        // there is one; otherwise the old content would be taken for the new.
        if (bytes != "<none>" && bytes != stale) return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return bytes;
}

// Registering a name again answers the same identifier, so tests may call this at each use and
// need not keep the value.
UINT Registered(const char16_t* name)
{
    return RegisterClipboardFormatW(name);
}

// Builds a little over 4 MiB, since the line that passes the limit is completed. The numbered
// lines make a lost, repeated or swapped piece show up in a comparison. The text is plain ASCII,
// so one character is one byte in UTF-8 and one code unit in UTF-16, which the size checks rely
// on.
std::string LargeText()
{
    std::string text;
    for (int line = 0; text.size() < 4 * 1024 * 1024; line++) text += "line " + std::to_string(line) + " of many\n";
    return text;
}

// Lets the desktop take its messages and the display's events for a while.
void PumpFor(int milliseconds)
{
    // The difference is taken in unsigned arithmetic, so it stays right when the tick count wraps:
    // from 0xFFFFFFF0 to 0x00000010 it gives 32 ms.
    const DWORD start = GetTickCount();
    while (int(GetTickCount() - start) < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        // Sleeps until input arrives or 10 ms have passed, so the loop neither spins nor overlooks
        // its end by much.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Gives each test a display of its own and an empty clipboard. Tests put data up through Publish,
// and then read it with other programs or let those programs take the selection over.
class Win32X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = std::make_unique<QVXvfbDisplay>(320, 240);
        ASSERT_TRUE(m_display->Started()) << m_display->Failure();
        // The environment is set before the clipboard is first used, and programs forked by Start
        // inherit DISPLAY, which is how they come to the same server. The drag peers also connect
        // through it.
        setenv("DISPLAY", m_display->Name().c_str(), 1);
        setenv("QV_WIN32_BACKEND", "x11", 1);
        QVWin32TestResetClipboard();
    }
    void TearDown() override
    {
        // The clipboard is reset while the display is still there; the server goes last, after
        // what was using it.
        QVWin32TestResetClipboard();
        unsetenv("QV_WIN32_BACKEND");
        m_display.reset();
    }
    // Makes the entries the clipboard's content and checks that the object is seen as current. An
    // ASSERT failing here leaves only this method, not the test that called it.
    void Publish(std::vector<TestDataObject::Entry> entries)
    {
        auto* data_object = new TestDataObject(std::move(entries));
        ASSERT_EQ(OleSetClipboard(data_object), S_OK);
        EXPECT_EQ(OleIsCurrentClipboard(data_object), S_OK);
        // A borrowed pointer: the Release below gives up the creator's reference, leaving the
        // object to the clipboard. Once something else has replaced the content, use it only to
        // compare identity.
        m_published = data_object;
        data_object->Release();
    }
    std::unique_ptr<QVXvfbDisplay> m_display;
    IDataObject* m_published { nullptr }; // held by the clipboard
};

} // namespace

TEST_F(Win32X11Clipboard, TextHtmlAndFilesGoOutToTheDisplaysClients)
{
    const std::string html_document = "<html><body><!--StartFragment --><b>bold</b><!--EndFragment --></body></html>";
    // The offsets count bytes from the start of the header. Its five lines take 105 bytes, hence
    // StartHTML; 12 bytes of opening tags and 21 of the start comment lead to 138, and the 11
    // bytes of <b>bold</b> to 149. A change to the markup before or inside the fragment means
    // counting again.
    const std::string header = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000184\r\n"
                               "StartFragment:0000000138\r\nEndFragment:0000000149\r\n";
    // The length is given because the literal holds zero bytes, and a string built from it without
    // one would stop at the first. The header's first number, 0x14, is 20, its own size, where the
    // names begin. Each name ends with a two-byte zero and a further one closes the list, hence
    // four zero bytes at the end.
    const std::string files = std::string("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 20)
        + Utf16(u"C:\\tmp\\a b.txt") + std::string(2, '\0') + Utf16(u"C:\\tmp\\c") + std::string(4, '\0');
    Publish({ { CF_UNICODETEXT, Utf16(u"h\u00e9llo w\u00f6rld") + std::string(2, '\0') },
        { Registered(u"HTML Format"), header + html_document }, { CF_HDROP, files },
        { Registered(u"Rich Text Format"), "{\\rtf1 x}" } });
    // The published text carries a terminator and the expected text does not: clients of the
    // display must get the characters alone.
    EXPECT_EQ(RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING" }), "h\u00e9llo w\u00f6rld");
    EXPECT_EQ(RunPeer({ "xsel", "--clipboard", "--output" }), "h\u00e9llo w\u00f6rld");
    // Only the document is expected; the offset header belongs to the Windows format and must not
    // reach a display client.
    EXPECT_EQ(RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "text/html" }), html_document);
    EXPECT_EQ(RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "text/rtf" }), "{\\rtf1 x}");
    EXPECT_EQ(RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "text/uri-list" }),
        "file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n");
    // The target names are looked for anywhere in the list, so neither their order nor further
    // targets matter to the test.
    const std::string targets = RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "TARGETS" });
    for (const char* target : { "UTF8_STRING", "text/html", "text/uri-list", "text/rtf" })
        EXPECT_NE(targets.find(target), std::string::npos) << targets;

    // 4 MB go piece by piece.
    const std::string large = LargeText();
    // Widening character by character is correct only because the text is ASCII. It is published
    // without a terminator, so the size check below also covers text that ends where its block
    // ends.
    std::u16string wide(large.begin(), large.end());
    Publish({ { CF_UNICODETEXT, Utf16(wide) } });
    const std::string read = RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING" });
    EXPECT_EQ(read.size(), large.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 4 MB; the size
    // check before it gives the useful numbers.
    EXPECT_TRUE(read == large);
}

// Each block starts one peer and ends it by leaving the scope, so a selection's owner is gone
// before the next one comes.
TEST_F(Win32X11Clipboard, WhatOtherClientsOwnComesIn)
{
    // Published without a terminator, so the stale value passed below has none either. If the two
    // differed, the first fetch would return our own text as if it were the peer's.
    Publish({ { CF_UNICODETEXT, Utf16(u"ours") } });
    {
        // With -quiet xclip stays in the foreground, so the process that owns the selection is the
        // one Peer knows and can end. Left to itself it would carry on in a background process.
        auto peer = Start({ "xclip", "-selection", "clipboard", "-i", "-quiet", "-t", "UTF8_STRING" }, "th\u00e9irs");
        EXPECT_EQ(FetchOnceOffered(CF_UNICODETEXT, Utf16(u"ours")), Utf16(u"th\u00e9irs") + std::string(2, '\0'));
        // The peer took the selection: the engine's data object is no longer current.
        EXPECT_EQ(OleIsCurrentClipboard(m_published), S_FALSE);
    }
    {
        auto peer = Start({ "xclip", "-selection", "clipboard", "-i", "-quiet", "-t", "text/html" }, "<i>it</i>");
        const std::string document = FetchOnceOffered(Registered(u"HTML Format"));
        // The peer offers a bare fragment and the Windows format needs a header and markers around
        // it. Twelve characters are exactly "Version:0.9" and the carriage return after it.
        EXPECT_EQ(document.substr(0, 12), "Version:0.9\r");
        EXPECT_NE(document.find("<!--StartFragment --><i>it</i><!--EndFragment -->"), std::string::npos) << document;
    }
    {
        auto peer = Start({ "xclip", "-selection", "clipboard", "-i", "-quiet", "-t", "text/uri-list" },
            "# a comment\r\nfile:///tmp/x%20y\r\nhttp://elsewhere/z\r\nfile://localhost/etc/f\r\n");
        // Of the four lines two become paths: the comment and the http address are left out. %20
        // is decoded to a space, the host localhost counts as this machine, and /etc/f becomes
        // C:\etc\f.
        const std::string block = FetchOnceOffered(CF_HDROP);
        EXPECT_EQ(block, std::string("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 20) + Utf16(u"C:\\tmp\\x y")
                + std::string(2, '\0') + Utf16(u"C:\\etc\\f") + std::string(4, '\0'));
    }
    {
        // 4 MB come in piece by piece.
        const std::string large = LargeText();
        // --nodetach keeps xsel in the process that was started, for the same reason as xclip's
        // -quiet above.
        auto peer = Start({ "xsel", "--clipboard", "--input", "--nodetach" }, large);
        std::u16string wide(large.begin(), large.end());
        const std::string text = FetchOnceOffered(CF_UNICODETEXT);
        // Every ASCII character comes in as two bytes, and the terminator adds two more.
        EXPECT_EQ(text.size(), 2 * large.size() + 2);
        EXPECT_TRUE(text == Utf16(wide) + std::string(2, '\0'));
    }
}

namespace {

// Asks the server for the atom and waits for the reply, one round trip for each call. The 0 means
// that a name not yet known is created rather than answered with none. The reply is allocated by
// xcb and freed here.
xcb_atom_t PeerAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply->atom;
    free(reply);
    return value;
}

// A protocol message from the peer's window: its window first, then the
// four further words.
void PeerSend(xcb_connection_t* connection, xcb_window_t to, xcb_window_t from, xcb_atom_t type,
    std::array<uint32_t, 4> words)
{
    xcb_client_message_event_t message {};
    // Format 32 makes the message five 32-bit words: the sender in word 0 and the caller's four in
    // words 1 to 4. The window field names the receiver, not the sender.
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = type;
    message.data.data32[0] = from;
    for (size_t index = 0; index < 4; index++) message.data.data32[index + 1] = words[index];
    // With an empty event mask the server delivers the event to the client that created the
    // window, so the receiver need not have selected for it.
    xcb_send_event(connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // xcb only queues requests; without the flush the message could stay in this process while the
    // peer waits for an answer to it.
    xcb_flush(connection);
}

// A drag source of the display's own: it owns the drag's selection, serving
// text and a file list, and speaks the protocol to the window at a point
// until its drop is finished (or the time is up). With a type list it
// offers four types, the file list only in the list; it notes each target
// asked of it.
struct XdndPeer {
    // Must be set before Run starts, which reads it to choose the form of the enter message.
    bool type_list { false };
    // Atomic because the test's thread polls it while Run is still working. The plain fields below
    // are for reading after that thread has been joined.
    std::atomic<bool> done { false };
    bool accepted_position { false };
    bool finished { false };
    bool finished_accepted { false };
    std::string finished_action;
    // Target names in the order they were asked for, each followed by a semicolon, including
    // repeats and targets that were refused. This is how a test proves that nothing was fetched
    // needlessly.
    std::string requested;

    void Run(int x, int y)
    {
        // A null name connects to the display in DISPLAY, which the fixture has set. The
        // connection is this thread's own and is closed at the end of Run.
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        // An input-only window of one pixel that is not mapped: it is there to own the selection
        // and to receive the target's messages, not to be seen.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        auto atom = [connection](const char* name) { return PeerAtom(connection, name); };
        const xcb_atom_t selection = atom("XdndSelection"), targets = atom("TARGETS"), utf8 = atom("UTF8_STRING"),
                         uris = atom("text/uri-list"), enter = atom("XdndEnter"), position = atom("XdndPosition"),
                         status = atom("XdndStatus"), drop = atom("XdndDrop"), finished_type = atom("XdndFinished"),
                         copy = atom("XdndActionCopy"), list = atom("XdndTypeList"), unread = atom("x-peer/unread"),
                         html = atom("text/html");
        // The selection is owned before the first message goes out, so that a target asking for
        // data on enter already finds an owner.
        xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
        // The first three are also the ones sent in the enter message below; the file list comes
        // fourth, so a target finds it only by reading the property.
        const xcb_atom_t listed[] = { unread, utf8, html, uris };
        if (type_list)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, list, XCB_ATOM_ATOM, 32, 4, listed);
        // The window at the point, a child of the root.
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, screen->root, screen->root, int16_t(x), int16_t(y)),
            nullptr);
        // Translating a point from the root to the root answers, as the child, the top-level
        // window that holds the point; with none there it is 0.
        const xcb_window_t target = at != nullptr ? at->child : 0;
        free(at);
        auto send = [&](xcb_atom_t type, uint32_t second, uint32_t third, uint32_t fourth, uint32_t fifth) {
            PeerSend(connection, target, window, type, { second, third, fourth, fifth });
        };
        // The top byte of the second word is the protocol version, 5, and its lowest bit says that
        // there are more than three types, to be read from the type list: 0x05000001 with the
        // list, 0x05000000 without. The three words after it hold types, 0 for an unused one.
        if (type_list)
            send(enter, 5u << 24 | 1u, unread, utf8, html);
        else
            send(enter, 5u << 24, utf8, uris, 0);
        // The root coordinates share one word, x in the upper 16 bits and y in the lower: (60, 70)
        // gives 0x003C0046.
        send(position, 0, (uint32_t(x) << 16) | uint32_t(y), XCB_CURRENT_TIME, copy);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            // Polled rather than waited for, so that the deadline is checked even when the target
            // sends nothing.
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (event == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            // The mask removes the top bit, which the server sets on events another client sent.
            // The target's messages arrive that way and would match no type with the bit left in.
            if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                // The answer repeats the request's fields so that the requestor can match it to
                // its question. The property names where the data was put, or none when the target
                // is refused.
                xcb_selection_notify_event_t notify {};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(
                    connection, xcb_get_atom_name(connection, request->target), nullptr);
                if (name != nullptr)
                    requested += std::string(xcb_get_atom_name_name(name), size_t(xcb_get_atom_name_name_length(name)))
                        + ";";
                free(name);
                const std::string text = "dropped text";
                const std::string file_list = "file:///tmp/dropped%20file\r\n";
                if (request->target == targets) {
                    const xcb_atom_t offered[] = { targets, utf8, uris };
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                        XCB_ATOM_ATOM, 32, 3, offered);
                } else if (request->target == utf8 || request->target == uris) {
                    const std::string& bytes = request->target == utf8 ? text : file_list;
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                        request->target, 8, uint32_t(bytes.size()), bytes.data());
                } else {
                    notify.property = XCB_NONE;
                }
                // Sent after the property has been written: the requestor reads the property as
                // soon as it gets this notice.
                xcb_send_event(
                    connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
                xcb_flush(connection);
            } else if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // The status answers the single position that was sent, and the drop follows at
                // once. That is why the recorder's calls show exactly one "over". The lowest bit
                // says whether the window would take the drop.
                if (message->type == status) {
                    accepted_position = (message->data.data32[1] & 1) != 0;
                    send(drop, 0, XCB_CURRENT_TIME, 0, 0);
                } else if (message->type == finished_type) {
                    finished = true;
                    // The finish message carries the outcome: bit 0 of its second word for
                    // acceptance, and the action performed in the third.
                    finished_accepted = (message->data.data32[1] & 1) != 0;
                    finished_action = message->data.data32[2] == copy ? "copy" : "other";
                }
            }
            free(event);
        }
        xcb_disconnect(connection);
        // Set last, after the connection is closed, so whoever sees it finds all results in place.
        done = true;
    }
};

// A desktop window's target: what it was told, and the text it took.
class DropRecorder final : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    // Answers no effect on purpose: a position the peer sees accepted must then have got its
    // answer from DragOver, not from the enter.
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* x_effect) override
    {
        calls += "enter;";
        *x_effect = DROPEFFECT_NONE;
        return S_OK;
    }
    // Takes a copy and nothing else by masking the offered effects: copy and move together (3)
    // become copy (1), and an offer without copy becomes 0. The point is written down so that a
    // test can check the coordinates.
    HRESULT DragOver(DWORD, POINTL point, DWORD* x_effect) override
    {
        calls += "over " + std::to_string(point.x) + "," + std::to_string(point.y) + ";";
        *x_effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        calls += "leave;";
        return S_OK;
    }
    HRESULT Drop(IDataObject* data_object, DWORD, POINTL, DWORD* x_effect) override
    {
        calls += "drop;";
        // The formats are fetched in the order of the list, and each fetch may send a request to
        // the drag's source, so this order shows in the peer's requested string.
        for (UINT format : wanted) {
            FORMATETC wanted { CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
            STGMEDIUM medium {};
            // A format that cannot be had is skipped without a placeholder, so dropped may be
            // shorter than the list; tests check its size before they index it.
            if (data_object->GetData(&wanted, &medium) != S_OK) continue;
            const auto* start = static_cast<const char*>(GlobalLock(medium.hGlobal));
            dropped.emplace_back(start, GlobalSize(medium.hGlobal));
            GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
        *x_effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    std::vector<UINT> wanted { CF_UNICODETEXT, CF_HDROP };
    std::string calls;
    std::vector<std::string> dropped;

private:
    ~DropRecorder() = default;
    ULONG m_references { 1 };
};

} // namespace

// A desktop window taking drops, shown on the display, that the peer's drag
// drops on; the recorder says what the window's target was told.
void DropFromPeer(QVXvfbDisplay& display, XdndPeer& peer, DropRecorder* recorder)
{
    QVWin32ResetDesktop();
    WNDCLASSW info {};
    info.lpfnWndProc = DefWindowProcW;
    info.lpszClassName = u"DropClass";
    ASSERT_NE(RegisterClassW(&info), 0);
    // The window covers x from 40 to 159 and y from 40 to 119, so the peer's point (60, 70) lies
    // inside it. Moving one means moving the other.
    HWND window = CreateWindowExW(0, u"DropClass", u"drop", WS_POPUP, 40, 40, 120, 80, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    ASSERT_EQ(RegisterDragDrop(window, recorder), S_OK);
    // The window shows on the display before the drag comes.
    for (int tries = 0; tries < 50 && !display.AnyWindowShown(); tries++) PumpFor(20);
    // The peer looks up the window at its point on the display, so one not yet shown would not be
    // found. The loop above allows at least a second for it.
    ASSERT_TRUE(display.AnyWindowShown());

    // The peer waits for answers that the desktop gives only while this thread pumps, so the two
    // must run side by side. On a single thread the peer would wait until its deadline.
    std::thread source([&peer] { peer.Run(60, 70); });
    for (int tries = 0; tries < 500 && !peer.done; tries++) PumpFor(20);
    source.join();
    // The target is revoked while its window still exists; only then is the window destroyed and
    // its class unregistered.
    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    DestroyWindow(window);
    UnregisterClassW(u"DropClass", nullptr);
    QVWin32ResetDesktop();
}

TEST_F(Win32X11Clipboard, ADisplayClientsDragDropsOnADesktopWindow)
{
    // The test keeps the creator's reference throughout, so the recorder outlives RevokeDragDrop
    // and can still be read before the Release at the end.
    auto* recorder = new DropRecorder;
    XdndPeer peer;
    DropFromPeer(*m_display, peer, recorder);
    EXPECT_TRUE(peer.accepted_position);
    EXPECT_TRUE(peer.finished);
    EXPECT_TRUE(peer.finished_accepted);
    EXPECT_EQ(peer.finished_action, "copy");
    // The point is in screen coordinates: relative to the window at (40, 40) it would read 20,30.
    EXPECT_EQ(recorder->calls, "enter;over 60,70;drop;");
    ASSERT_EQ(recorder->dropped.size(), 2u);
    EXPECT_EQ(recorder->dropped[0], Utf16(u"dropped text") + std::string(2, '\0'));
    // Searched for rather than compared whole, because a header stands before the names in this
    // format.
    EXPECT_NE(recorder->dropped[1].find(Utf16(u"C:\\tmp\\dropped file")), std::string::npos);
    // The drag's types came in its enter message; only what the drop read
    // was asked of the source.
    EXPECT_EQ(peer.requested, "UTF8_STRING;text/uri-list;");
    recorder->Release();
}

// A drag of four types lists them on the source's window; a drop that
// reads only the file list, the fourth, asks the source for that alone.
TEST_F(Win32X11Clipboard, ADragsTypeListIsReadAndOnlyTheFormatAskedForIsFetched)
{
    auto* recorder = new DropRecorder;
    // Set before the drag begins, since Drop reads the list on its way through.
    recorder->wanted = { CF_HDROP };
    XdndPeer peer;
    peer.type_list = true;
    DropFromPeer(*m_display, peer, recorder);
    EXPECT_TRUE(peer.finished_accepted);
    EXPECT_EQ(recorder->calls, "enter;over 60,70;drop;");
    ASSERT_EQ(recorder->dropped.size(), 1u);
    EXPECT_NE(recorder->dropped[0].find(Utf16(u"C:\\tmp\\dropped file")), std::string::npos);
    EXPECT_EQ(peer.requested, "text/uri-list;");
    recorder->Release();
}

namespace {

// A drop target of the display's own: a window that takes drops, accepting
// copies, and reading the text of the drop it is given.
struct XdndTargetPeer {
    // Set once the window is known to be on the display; a drag begun earlier might not find it.
    std::atomic<bool> ready { false };
    // The loop in Run ends only on this flag, so it must be set before the thread is joined.
    std::atomic<bool> stop { false };
    std::string events;
    std::string text;
    std::string types; // the drag's types, from its enter message or its type list
    // Counted when the leave or drop message arrives, which for a drop is before its text has been
    // fetched.
    std::atomic<int> ends { 0 }; // leaves and drops seen

    void Run(int x, int y)
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), 100, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        auto atom = [connection](const char* name) { return PeerAtom(connection, name); };
        const xcb_atom_t aware = atom("XdndAware"), enter = atom("XdndEnter"), position = atom("XdndPosition"),
                         status = atom("XdndStatus"), drop = atom("XdndDrop"), finished = atom("XdndFinished"),
                         leave = atom("XdndLeave"), copy = atom("XdndActionCopy"), selection = atom("XdndSelection"),
                         utf8 = atom("UTF8_STRING"), property = atom("PEER_DROP");
        const uint32_t version = 5;
        // This property is how a drag source recognises a window that speaks the protocol, and its
        // value is the highest version the window supports.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, aware, XCB_ATOM_ATOM, 32, 1, &version);
        xcb_map_window(connection, window);
        // The answer is of no interest. The server handles a client's requests in order, so by the
        // time the reply is here, the window has been created, marked and mapped.
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        ready = true;
        xcb_window_t source = 0;
        // The source is captured by reference, so an answer goes to whichever window sent the
        // latest message.
        auto answer = [&](xcb_atom_t type, uint32_t second, uint32_t third, uint32_t fourth, uint32_t fifth) {
            PeerSend(connection, source, window, type, { second, third, fourth, fifth });
        };
        while (!stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (event == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const uint8_t kind = event->response_type & 0x7F;
            if (kind == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // Each protocol message carries its sender in the first word. It is remembered
                // because the selection notice that comes later does not name the drag's source.
                source = message->data.data32[0];
                if (message->type == enter) {
                    events += "enter;";
                    std::vector<xcb_atom_t> offered;
                    // Bit 0 says that the types did not fit in the message and stand in a property
                    // on the source's window. The length comes in bytes, four to an atom, so 16
                    // bytes are four types.
                    if ((message->data.data32[1] & 1) != 0) {
                        xcb_get_property_reply_t* list = xcb_get_property_reply(connection,
                            xcb_get_property(connection, 0, source, atom("XdndTypeList"), XCB_ATOM_ATOM, 0, 64),
                            nullptr);
                        if (list != nullptr) {
                            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
                            offered.assign(atoms, atoms + xcb_get_property_value_length(list) / 4);
                        }
                        free(list);
                        types = "list:";
                    } else {
                        // Words 2 to 4 hold up to three types; unused ones are none and are
                        // skipped below. The prefix stored in types lets a test tell which of the
                        // two ways was taken.
                        offered.assign(message->data.data32 + 2, message->data.data32 + 5);
                        types = "message:";
                    }
                    for (xcb_atom_t offer : offered) {
                        if (offer == XCB_ATOM_NONE) continue;
                        xcb_get_atom_name_reply_t* name
                            = xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, offer), nullptr);
                        if (name != nullptr)
                            types += " " + std::string(xcb_get_atom_name_name(name), size_t(xcb_get_atom_name_name_length(name)));
                        free(name);
                    }
                } else if (message->type == position) {
                    // How many positions arrive depends on timing, so the first alone is recorded,
                    // which keeps the expected string stable. Each one is still answered.
                    if (events.find("position;") == std::string::npos) events += "position;";
                    answer(status, 1, 0, 0, copy);
                } else if (message->type == leave) {
                    events += "leave;";
                    ends++;
                } else if (message->type == drop) {
                    events += "drop;";
                    ends++;
                    // Asks the source to put the text into a property of this window. The data is
                    // not there yet; it is read when the selection notice arrives.
                    xcb_convert_selection(connection, window, selection, utf8, property, XCB_CURRENT_TIME);
                    xcb_flush(connection);
                }
            } else if (kind == XCB_SELECTION_NOTIFY) {
                // The 1 deletes the property once it has been read. The length is counted in
                // 32-bit units, so 1 << 20 allows 4 MiB.
                xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
                    xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
                if (reply != nullptr)
                    text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        size_t(xcb_get_property_value_length(reply)));
                free(reply);
                // Sent after the text has been read, because the source may let go of the data as
                // soon as it is told that the drop is finished.
                answer(finished, 1, copy, 0, 0);
            }
            free(event);
        }
        xcb_disconnect(connection);
    }
};

// The engine's drop source: a released button drops.
class ButtonSource final : public IDropSource {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are fixed because the object lives on the stack of DragToPeer, so a Release must
    // not delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        // Escape is looked at before the button, so a cancel wins when both have happened by the
        // time of the call.
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) != 0 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

} // namespace

// Adds a drop target on a thread of its own with its window at (200, 20). The base SetUp must come
// first, as the target connects through DISPLAY, and in TearDown the target is stopped and joined
// before the server goes.
class Win32X11DragOut : public Win32X11Clipboard {
protected:
    void SetUp() override
    {
        Win32X11Clipboard::SetUp();
        m_target = std::thread([this] { m_peer.Run(200, 20); });
        for (int tries = 0; tries < 200 && !m_peer.ready; tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(m_peer.ready);
    }
    void TearDown() override
    {
        m_peer.stop = true;
        // Some tests have already joined the thread to read its results, and a thread can be
        // joined only once.
        if (m_target.joinable()) m_target.join();
        Win32X11Clipboard::TearDown();
    }
    // Drags the data object from (20, 20) over to the peer's window, ending
    // at (240, 60); the end is the button's release there, or Escape
    // pressed while over it. Before the drag starts the data object is
    // handed to prepare; once the pointer is at its end, over runs on the
    // hand's thread.
    HRESULT DragToPeer(std::vector<TestDataObject::Entry> entries, bool escape, DWORD& r_effect,
        const std::function<void(IDataObject*)>& prepare = {}, const std::function<void()>& over = {})
    {
        auto* data_object = new TestDataObject(std::move(entries));
        if (prepare) prepare(data_object);
        ButtonSource source;
        // The pointer is placed and the button pressed before DoDragDrop starts, so that the drag
        // finds the button held; otherwise ButtonSource would answer with a drop at once.
        m_display->Move(20, 20);
        m_display->Button(1, true);
        // DoDragDrop keeps this thread until the drag is over, so the pointer has to be moved from
        // another one.
        std::thread hand([this, escape, &over] {
            for (int step = 0; step < 4; step++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // The steps go to x = 150, 180, 210 and 240 at y = 60. The peer's window covers x
                // from 200 to 299, so the first two are outside it and the last two inside.
                m_display->Move(150 + 30 * step, 60);
            }
            // Leaves the drag time to take the last move before the button or the key ends it.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            if (over) over();
            if (escape) {
                m_display->Key(0xFF1B, true); // Escape
                m_display->Key(0xFF1B, false);
                // The button stays down while the cancel is taken; released sooner, it could end
                // the drag as a drop.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            m_display->Button(1, false);
        });
        // Overwrites what the caller passed in, so the value read afterwards comes from this drag.
        r_effect = DROPEFFECT_NONE;
        const HRESULT result = DoDragDrop(data_object, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &r_effect);
        // Joined before the return, since the hand uses over by reference.
        hand.join();
        // The peer takes the drag's last message before it is stopped.
        for (int tries = 0; tries < 200 && m_peer.ends == 0; tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The end is counted when the drop message comes, before the text has been asked for. This
        // pause leaves the peer time to receive it and to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        data_object->Release();
        return result;
    }
    XdndTargetPeer m_peer;
    std::thread m_target;
};

TEST_F(Win32X11DragOut, ADragGoesOutToADisplayClient)
{
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DragToPeer({ { CF_UNICODETEXT, Utf16(u"dragged out") } }, false, effect);
    // Stopping and joining the peer first makes it certain that its plain strings are no longer
    // being written when they are compared.
    m_peer.stop = true;
    m_target.join();
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    // Copy and move were offered, and copy is the action the peer names in its answers.
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(m_peer.events, "enter;position;drop;");
    EXPECT_EQ(m_peer.text, "dragged out");
    // One Windows format goes out under two type names, which fit in the enter message's three
    // places.
    EXPECT_EQ(m_peer.types, "message: UTF8_STRING text/plain;charset=utf-8");
}

// Four formats are more types than the enter message holds: the message
// says so and the peer reads them all from the drag window's type list.
TEST_F(Win32X11DragOut, MoreThanThreeTypesGoInTheTypeList)
{
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DragToPeer({ { CF_UNICODETEXT, Utf16(u"many") },
                                          { Registered(u"HTML Format"), "Version:0.9\r\n" },
                                          { Registered(u"Rich Text Format"), "{\\rtf1 x}" },
                                          { Registered(u"x-test/fourth"), "4" } },
        false, effect);
    m_peer.stop = true;
    m_target.join();
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(m_peer.text, "many");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(m_peer.types.rfind("list:", 0), 0u) << m_peer.types;
    for (const char* type : { "UTF8_STRING", "text/html", "text/rtf", "x-test/fourth" })
        EXPECT_NE(m_peer.types.find(type), std::string::npos) << type << " in " << m_peer.types;
}

// Escape over the client cancels the drag: the client is left, never
// dropped on, and the drag answers a cancel with no effect.
TEST_F(Win32X11DragOut, EscapeCancelsTheDragAndLeavesTheClient)
{
    DWORD effect = DROPEFFECT_COPY;
    const HRESULT result = DragToPeer({ { CF_UNICODETEXT, Utf16(u"not dropped") } }, true, effect);
    m_peer.stop = true;
    m_target.join();
    EXPECT_EQ(result, DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(m_peer.events, "enter;position;leave;");
    // The peer asks for the text only on a drop, so an empty string also shows that none was made.
    EXPECT_EQ(m_peer.text, "");
}

namespace {

// What the display shows of the drag image's window: found by its window
// type among the root's children, with its place, size and own pixels.
struct ShownImage {
    bool found { false };
    int x { 0 }, y { 0 }, width { 0 }, height { 0 };
    uint8_t depth { 0 };
    bool override_redirect { false };
    // Left empty when the image could not be read, or did not come as four bytes for each pixel.
    std::vector<uint32_t> pixels;
};

// Goes through the root's children and takes the first that is marked as a drag window and is
// viewable. The answer is a snapshot, so callers who expect movement ask again.
ShownImage FindDragImage(xcb_connection_t* connection)
{
    ShownImage shown;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t type = PeerAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dnd = PeerAtom(connection, "_NET_WM_WINDOW_TYPE_DND");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    if (tree == nullptr) return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int index = 0; index < xcb_query_tree_children_length(tree) && !shown.found; index++) {
        const xcb_window_t child = children[index];
        xcb_get_property_reply_t* kind = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, child, type, XCB_ATOM_ATOM, 0, 1), nullptr);
        // At most one atom was requested, so a value of four bytes means the property exists, and
        // its first type is the one compared.
        const bool is_dnd = kind != nullptr && xcb_get_property_value_length(kind) == 4
            && *static_cast<const xcb_atom_t*>(xcb_get_property_value(kind)) == dnd;
        free(kind);
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, child), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // Written for each child looked at, so it means something only once found is true. The
        // assignment below reads it into the new value before replacing the old one.
        shown.override_redirect = attributes != nullptr && attributes->override_redirect != 0;
        free(attributes);
        if (!is_dnd || !viewable) continue;
        xcb_get_geometry_reply_t* geometry
            = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, child), nullptr);
        // The window can be gone between the listing and this question, and there is then no
        // geometry to report.
        if (geometry == nullptr) continue;
        shown = ShownImage { true, geometry->x, geometry->y, geometry->width, geometry->height, geometry->depth,
            shown.override_redirect, {} };
        free(geometry);
        xcb_get_image_reply_t* image = xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, child, 0, 0, uint16_t(shown.width),
                uint16_t(shown.height), ~0u),
            nullptr);
        // An 8 by 6 image must come as 192 bytes. Any other length means another pixel layout, and
        // the pixels stay empty rather than be misread.
        if (image != nullptr && xcb_get_image_data_length(image) == shown.width * shown.height * 4) {
            const auto* words = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
            shown.pixels.assign(words, words + shown.width * shown.height);
        }
        free(image);
    }
    free(tree);
    return shown;
}

// Hands the data object a drag image through the shell's helper, as the
// engine does: a 32-bit bitmap of the pixels, its rows top first.
void GiveDragImage(IDataObject* data_object, int width, int height, const std::vector<uint32_t>& pixels, POINT offset)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, so the first pixel given is the
    // image's top left one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // CreateDIBSection allocated this memory as part of the bitmap, so it is filled here and not
    // freed separately.
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    IDragSourceHelper* helper = nullptr;
    ASSERT_EQ(CoCreateInstance(&CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, &IID_IDragSourceHelper,
                  reinterpret_cast<void**>(&helper)),
        S_OK);
    SHDRAGIMAGE image {};
    image.sizeDragImage = { width, height };
    image.ptOffset = offset;
    image.hbmpDragImage = bitmap;
    // A COLORREF orders its channels the other way round from the bitmap's pixels. With the same
    // value in all three the order makes no difference, and it matches a pixel of 0x00010101.
    image.crColorKey = 0x010101;
    // When this succeeds the helper owns the bitmap, which is why it is not deleted here.
    EXPECT_EQ(helper->InitializeFromBitmap(&image, data_object), S_OK);
    helper->Release();
}

} // namespace

// The image the drag-source helper took for the dragged data shows in an
// override-redirect window at the pointer less the image's offset, with the
// image's pixels, over the client the drag still drops on; it is gone once
// the drag ends. A bitmap without alpha has its key colour's pixels clear.
TEST_F(Win32X11DragOut, TheDragImageFollowsThePointerInAWindowOfItsOwn)
{
    constexpr int kWidth = 8, kHeight = 6;
    // The pointer ends at (240, 60), so the image's window must stand at (238, 57).
    const POINT offset { 2, 3 };
    // Premultiplied: opaque red, clear, half-covered green, opaque blue.
    const uint32_t opaque_red = 0xFFFF0000, clear = 0, half_green = 0x80008000, blue = 0xFF0000FF;
    // These pixels have a zero alpha byte throughout, which marks the image as one without alpha.
    // The key colour must then come out clear and the other pixels fully opaque.
    const uint32_t key = 0x00010101, plain_red = 0x00FF0000, plain_blue = 0x000000FF;
    struct Case {
        const char* name;
        std::vector<uint32_t> given, shown; // the first row's first four pixels, then blue
    } cases[] = {
        { "alpha", { opaque_red, clear, half_green, blue }, { opaque_red, clear, half_green, blue } },
        { "keyed", { plain_red, key, key, plain_blue }, { 0xFFFF0000, clear, clear, 0xFF0000FF } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole image is filled with the fourth pixel and the first four are then overwritten,
        // so the last pixel, index 47, equals the fourth. The checks on back() rest on this.
        std::vector<uint32_t> given(kWidth * kHeight, c.given[3]);
        std::copy(c.given.begin(), c.given.end(), given.begin());
        ShownImage during;
        std::vector<uint32_t> screen;
        // A connection of the test's own, used to look at the display from outside both the drag
        // and the peer.
        xcb_connection_t* watcher = xcb_connect(m_display->Name().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(watcher));
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT result = DragToPeer(
            { { CF_UNICODETEXT, Utf16(u"with an image") } }, false, effect,
            [&](IDataObject* data_object) { GiveDragImage(data_object, kWidth, kHeight, given, offset); },
            [&] {
                // The window follows the last move once the drag has taken it.
                for (int tries = 0; tries < 200; tries++) {
                    during = FindDragImage(watcher);
                    // The place is checked along with the presence, because a window that has not
                    // yet caught up with the last move would be reported at an earlier point. The
                    // tries add up to about two seconds.
                    if (during.found && during.x == 240 - offset.x && during.y == 60 - offset.y) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // Reads the same rectangle from the screen itself, while the button is still held
                // and the window still shown.
                screen = m_display->Read(240 - offset.x, 60 - offset.y, kWidth, kHeight);
            });
        EXPECT_EQ(result, DRAGDROP_S_DROP) << "the image window must not stand between the drag and the client";
        EXPECT_EQ(m_peer.text, "with an image");
        ASSERT_TRUE(during.found) << "no drag image window during the drag";
        EXPECT_TRUE(during.override_redirect);
        EXPECT_EQ(during.x, 240 - offset.x);
        EXPECT_EQ(during.y, 60 - offset.y);
        EXPECT_EQ(during.width, kWidth);
        EXPECT_EQ(during.height, kHeight);
        // Asserted before the pixels are compared, since at a smaller depth they would hold no
        // alpha to compare.
        ASSERT_EQ(during.depth, 32) << "Xvfb offers a visual with alpha";
        ASSERT_EQ(during.pixels.size(), size_t(kWidth * kHeight));
        for (size_t index = 0; index < 4; index++) EXPECT_EQ(during.pixels[index], c.shown[index]) << index;
        EXPECT_EQ(during.pixels.back(), c.shown[3]);
        // What the screen shows: the opaque pixels as they are, over
        // whatever is below.
        ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
        // The first and last pixels are opaque in both cases. The clear and half-covered ones
        // depend on what lies below, so they are checked in the window's own pixels only.
        EXPECT_EQ(screen[0], 0xFFFF0000u);
        EXPECT_EQ(screen.back(), 0xFF0000FFu);
        m_display->Sync();
        EXPECT_FALSE(FindDragImage(watcher).found) << "the window outlived the drag";
        xcb_disconnect(watcher);
        // The peer starts over for the next drag.
        m_peer.events.clear();
        m_peer.text.clear();
        // DragToPeer waits for this to leave zero; with the old count it would not wait for the
        // second drag's end.
        m_peer.ends = 0;
        QVWin32TakeDragImage(nullptr, nullptr, 0);
    }
}
