// The OLE clipboard on an X display (a virtual server of each test's own),
// with xclip and xsel as the other programs: text, HTML and file lists both
// ways, 4 MB both ways piece by piece, and the ownership another client
// takes away.

#include "XvfbDisplay.h"

#include <QVWin32Testing.h>
#include <objidl.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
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
    ~TestDataObject() = default;
    ULONG m_references { 1 };
    std::vector<Entry> m_entries;
};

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
    size_t m_next { 0 };
};

HRESULT TestDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** r_enumerator)
{
    *r_enumerator = new TestEnumerator(this);
    return S_OK;
}

// A peer program: its standard input written (and closed), its output read
// until it ends or the time is up.
struct Peer {
    pid_t pid { -1 };
    int output { -1 };
    ~Peer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0) close(output);
    }
};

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
        close(in[1]);
        close(out[0]);
        std::vector<char*> argv;
        for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    peer->output = out[0];
    // The input goes from a thread of its own, so that a large one cannot
    // stall against the peer's output.
    std::thread([fd = in[1], input] {
        size_t at = 0;
        while (at < input.size()) {
            const ssize_t written = write(fd, input.data() + at, input.size() - at);
            if (written <= 0) break;
            at += size_t(written);
        }
        close(fd);
    }).detach();
    return peer;
}

// Runs the peer to its end and answers its output; the clipboard is served
// meanwhile by the stand-in's own thread.
std::string RunPeer(const std::vector<const char*>& arguments)
{
    std::unique_ptr<Peer> peer = Start(arguments, "");
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buffer[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd watched { peer->output, POLLIN, 0 };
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
        bytes.assign(start, GlobalSize(medium.hGlobal));
        GlobalUnlock(medium.hGlobal);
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
    for (int tries = 0; tries < 100; tries++) {
        bytes = Fetch(format);
        if (bytes != "<none>" && bytes != stale) return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return bytes;
}

UINT Registered(const char16_t* name)
{
    return RegisterClipboardFormatW(name);
}

std::string LargeText()
{
    std::string text;
    for (int line = 0; text.size() < 4 * 1024 * 1024; line++) text += "line " + std::to_string(line) + " of many\n";
    return text;
}

class Win32X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = std::make_unique<QVXvfbDisplay>(320, 240);
        ASSERT_TRUE(m_display->Started()) << m_display->Failure();
        setenv("DISPLAY", m_display->Name().c_str(), 1);
        setenv("QV_WIN32_BACKEND", "x11", 1);
        QVWin32TestResetClipboard();
    }
    void TearDown() override
    {
        QVWin32TestResetClipboard();
        unsetenv("QV_WIN32_BACKEND");
        m_display.reset();
    }
    void Publish(std::vector<TestDataObject::Entry> entries)
    {
        auto* data_object = new TestDataObject(std::move(entries));
        ASSERT_EQ(OleSetClipboard(data_object), S_OK);
        EXPECT_EQ(OleIsCurrentClipboard(data_object), S_OK);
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
    const std::string header = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000184\r\n"
                               "StartFragment:0000000138\r\nEndFragment:0000000149\r\n";
    const std::string files = std::string("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 20)
        + Utf16(u"C:\\tmp\\a b.txt") + std::string(2, '\0') + Utf16(u"C:\\tmp\\c") + std::string(4, '\0');
    Publish({ { CF_UNICODETEXT, Utf16(u"h\u00e9llo w\u00f6rld") + std::string(2, '\0') },
        { Registered(u"HTML Format"), header + html_document }, { CF_HDROP, files },
        { Registered(u"Rich Text Format"), "{\\rtf1 x}" } });
    EXPECT_EQ(RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING" }), "h\u00e9llo w\u00f6rld");
    EXPECT_EQ(RunPeer({ "xsel", "--clipboard", "--output" }), "h\u00e9llo w\u00f6rld");
    EXPECT_EQ(RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "text/html" }), html_document);
    EXPECT_EQ(RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "text/rtf" }), "{\\rtf1 x}");
    EXPECT_EQ(RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "text/uri-list" }),
        "file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n");
    const std::string targets = RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "TARGETS" });
    for (const char* target : { "UTF8_STRING", "text/html", "text/uri-list", "text/rtf" })
        EXPECT_NE(targets.find(target), std::string::npos) << targets;

    // 4 MB go piece by piece.
    const std::string large = LargeText();
    std::u16string wide(large.begin(), large.end());
    Publish({ { CF_UNICODETEXT, Utf16(wide) } });
    const std::string read = RunPeer({ "xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING" });
    EXPECT_EQ(read.size(), large.size());
    EXPECT_TRUE(read == large);
}

TEST_F(Win32X11Clipboard, WhatOtherClientsOwnComesIn)
{
    Publish({ { CF_UNICODETEXT, Utf16(u"ours") } });
    {
        auto peer = Start({ "xclip", "-selection", "clipboard", "-i", "-quiet", "-t", "UTF8_STRING" }, "th\u00e9irs");
        EXPECT_EQ(FetchOnceOffered(CF_UNICODETEXT, Utf16(u"ours")), Utf16(u"th\u00e9irs") + std::string(2, '\0'));
        // The peer took the selection: the engine's data object is no longer current.
        EXPECT_EQ(OleIsCurrentClipboard(m_published), S_FALSE);
    }
    {
        auto peer = Start({ "xclip", "-selection", "clipboard", "-i", "-quiet", "-t", "text/html" }, "<i>it</i>");
        const std::string document = FetchOnceOffered(Registered(u"HTML Format"));
        EXPECT_EQ(document.substr(0, 12), "Version:0.9\r");
        EXPECT_NE(document.find("<!--StartFragment --><i>it</i><!--EndFragment -->"), std::string::npos) << document;
    }
    {
        auto peer = Start({ "xclip", "-selection", "clipboard", "-i", "-quiet", "-t", "text/uri-list" },
            "# a comment\r\nfile:///tmp/x%20y\r\nhttp://elsewhere/z\r\nfile://localhost/etc/f\r\n");
        const std::string block = FetchOnceOffered(CF_HDROP);
        EXPECT_EQ(block, std::string("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 20) + Utf16(u"C:\\tmp\\x y")
                + std::string(2, '\0') + Utf16(u"C:\\etc\\f") + std::string(4, '\0'));
    }
    {
        // 4 MB come in piece by piece.
        const std::string large = LargeText();
        auto peer = Start({ "xsel", "--clipboard", "--input", "--nodetach" }, large);
        std::u16string wide(large.begin(), large.end());
        const std::string text = FetchOnceOffered(CF_UNICODETEXT);
        EXPECT_EQ(text.size(), 2 * large.size() + 2);
        EXPECT_TRUE(text == Utf16(wide) + std::string(2, '\0'));
    }
}
