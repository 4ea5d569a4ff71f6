// URL, path and library forms: which strings are URLs, the local file forms
// and the invalid-URL message, "getURL" and "putURL" sent to a script, the
// folder/leaf splits by both rule sets, and library paths resolved through
// the library mapping and the engine folder.

#include "PathTestSupport.h"

#include "QVDispatcher.h"
#include "QVEngineStartup.h"
#include "QVGlobals.h"
#include "QVSystemServices.h"
#include "QVUrlForms.h"

#include "QVEngineExec.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVData.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

using path_test::Text;

std::string Result()
{
    QVVariable* result = QVExecResultVariable();
    return result != nullptr ? Text(result->GetValueRef()) : "<none>";
}

// The caller gets a reference that it must release; the tests do so by wrapping the returned
// string in a QVAutoValue.
QVStringRef Make(const std::string& text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text.c_str(), &string));
    return string;
}

} // namespace

TEST(QVUtilIsUrl, SchemesWordsAndNonUrls)
{
    struct Case {
        const char* text;
        bool is_url;
    } cases[] = {
        { "http://example.com", true },
        { "ab:c", true },
        { "svn+ssh:x", true },
        { "a:b", false }, // a one-letter scheme (a drive letter)
        { "ab:", false }, // nothing after the colon
        { "plainword", true }, // only scheme characters, starting with a letter
        { "1http://x", false },
        { "", false },
        { "has space:x", false },
        { "file:/tmp/x", true },
    };
    for (const Case& test : cases) {
        // The holder takes over the new reference and releases it at the end of each round.
        QVAutoValue<QVStringRef> string(Make(test.text));
        EXPECT_EQ(QVUtilIsUrl(string), test.is_url) << test.text;
    }
    // The text ends at a zero byte: nothing follows this colon.
    QVStringRef zero = nullptr;
    // The length of 5 is given explicitly so that the string really holds the zero byte and the
    // "c" behind it. Creation from a C string would stop at the zero and make this the same case
    // as "ab:".
    ASSERT_TRUE(QVStringCreateWithNativeChars("ab:\0c", 5, &zero));
    EXPECT_FALSE(QVUtilIsUrl(zero));
    QVValueRelease(zero);
}

TEST(QVUtilPathSplit, PlainAndWindowsRules)
{
    // The slash before the leaf belongs to neither part, and further trailing slashes are dropped:
    // "/a/b//" gives "/a/b" and an empty leaf. Roots are the exception and stay whole, so "/top"
    // keeps "/", "C:/file" keeps "C:/", and a "//srv/share" pair is all folder.
    struct Case {
        const char* path;
        bool windows;
        const char* folder;
        const char* leaf;
    } cases[] = {
        { "/a/b//", false, "/a/b", "" },
        { "/a/b/c", false, "/a/b", "c" },
        { "/top", false, "/", "top" },
        { "leaf", false, "", "leaf" },
        { "C:/", true, "C:/", "" },
        { "C:foo", true, "C:", "foo" },
        { "C:/dir/file", true, "C:/dir", "file" },
        { "C:/file", true, "C:/", "file" },
        { "//srv/share", true, "//srv/share", "" },
        { "//srv/share/x", true, "//srv/share", "x" },
        { "//srv/share//", true, "//srv/share", "" },
        { "/a/b", true, "/a", "b" },
    };
    for (const Case& test : cases) {
        QVAutoValue<QVStringRef> path(Make(test.path));
        QVAutoValue<QVStringRef> folder;
        QVAutoValue<QVStringRef> leaf;
        // The windows column picks the rule set. Both functions take the same arguments, so the
        // checks below serve for either.
        bool split = test.windows ? QVUtilPathSplitNative(path, folder.Out(), leaf.Out())
                                  : QVUtilPathSplitPlain(path, folder.Out(), leaf.Out());
        ASSERT_TRUE(split) << test.path;
        EXPECT_EQ(Text(folder.Get()), test.folder) << test.path;
        EXPECT_EQ(Text(leaf.Get()), test.leaf) << test.path;
    }
    // Either output may be left out.
    QVAutoValue<QVStringRef> path(Make("/x/y"));
    QVAutoValue<QVStringRef> leaf;
    // A null folder output is accepted and the leaf is still delivered.
    EXPECT_TRUE(QVUtilPathSplitPlain(path, nullptr, leaf.Out()));
    EXPECT_EQ(Text(leaf.Get()), "y");
}

TEST(QVUtilUrl, LocalFilesAndInvalidUrls)
{
    QVServicesInitialize();
    char pattern[] = "/tmp/qvurlXXXXXX";
    // mkstemp writes the chosen name into the array, which is why the pattern is a writable array
    // and the path is copied from it afterwards. Only the name is needed, so the descriptor is
    // closed at once.
    int descriptor = mkstemp(pattern);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    std::string path = pattern;

    QVExecContext context;
    QVAutoValue<QVStringRef> text_url(Make("file:" + path));
    // The binary form shows the bytes as they lie on disk, while the text form converts line ends.
    // The capitals also show that the case of the scheme does not matter.
    QVAutoValue<QVStringRef> binary_url(Make("BINFILE:" + path));
    QVUtilUrlPut(context, text_url, QVSTR("one\ntwo"));
    QVValueRef value = nullptr;
    QVUtilUrlGet(context, binary_url, value);
    EXPECT_EQ(Text(value), "one\r\ntwo"); // text files are written with CR LF
    // The variable is used again for the next read, so each value is released first.
    QVValueRelease(value);
    QVUtilUrlGet(context, text_url, value);
    // Reading in text form turns CR LF back into a single line feed, so what was put is what comes
    // back.
    EXPECT_EQ(Text(value), "one\ntwo");
    QVValueRelease(value);

    // "file:" alone is no file form and no URL.
    QVAutoValue<QVStringRef> bare(Make("file:"));
    QVUtilUrlGet(context, bare, value);
    EXPECT_EQ(Text(value), "");
    QVValueRelease(value);
    // The value is merely empty; the reason for it stands in the result, with the URL as it was
    // given.
    EXPECT_EQ(Result(), "invalid URL: file:");
    QVAutoValue<QVStringRef> spaced(Make("no url here"));
    QVUtilUrlPut(context, spaced, QVSTR("x"));
    EXPECT_EQ(Result(), "invalid URL: no url here");
    // The result outlives this test, so the last message is cleared away.
    QVExecSetResultToCString("");
    unlink(path.c_str());
}

TEST(QVUtilUrl, OtherUrlsGoToTheScriptsHandlers)
{
    auto* root = new TestControl;
    auto* object = new TestControl;
    object->SetParent(root);
    object->SetNameFromCString("net");
    // The getURL handler leaves its answer in the global QVurlresult, and that is where
    // QVUtilUrlGet finds the value it returns. The putURL handler writes its two arguments to the
    // output, the value first.
    QVAutoValue<QVStringRef> script(Make("on getURL pUrl\n"
                                         "  global QVurlresult\n"
                                         "  put \"got \" & pUrl into QVurlresult\n"
                                         "end getURL\n"
                                         "on putURL pValue, pUrl\n"
                                         "  put pValue && \"to\" && pUrl\n"
                                         "end putURL\n"));
    object->SetScriptValue(script);

    char* buffer = nullptr;
    size_t size = 0;
    // The buffer and size are dependable only after a flush or a close, so the output is compared
    // after fclose.
    FILE* stream = open_memstream(&buffer, &size);
    QVEngineSetOutputStream(stream);
    uint8_t saved_user_interface = g_noUserInterface;
    g_noUserInterface = 1; // "put" then writes to the output stream
    {
        // The context refers to the control, so it lives in an inner block that ends before the
        // control is destroyed.
        QVExecContext context(object, nullptr, nullptr);
        QVAutoValue<QVStringRef> url(Make("http://example.invalid/x"));
        g_messageLock = 1; // the handlers run even with messages locked
        QVValueRef value = nullptr;
        QVUtilUrlGet(context, url, value);
        EXPECT_EQ(Text(value), "got http://example.invalid/x");
        QVValueRelease(value);
        QVUtilUrlPut(context, url, QVSTR("data"));
        // The handlers ran in spite of the lock, and the lock has its earlier value again
        // afterwards.
        EXPECT_EQ(g_messageLock, 1);
        g_messageLock = 0;
        EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);

        // A handler that fails makes the context fail.
        QVAutoValue<QVStringRef> failing(Make("on getURL\n  noSuchCommand\nend getURL\n"));
        object->SetScriptValue(failing);
        // The handlers compiled from the first script are still there, so a recompile is forced.
        // The next get then meets the failing getURL.
        object->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
        QVUtilUrlGet(context, url, value);
        QVValueRelease(value);
        EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
        // The execution errors are shared by the whole process and would otherwise be seen by
        // later tests.
        QVExecutionErrors().Clear();
    }
    g_noUserInterface = saved_user_interface;
    // The engine lets go of the stream before it is closed, so nothing can write to a closed
    // stream.
    QVEngineSetOutputStream(nullptr);
    fclose(stream);
    // A single line is expected: only the put handler writes, and both gets leave the output
    // alone.
    EXPECT_EQ(std::string(buffer, size), "data to http://example.invalid/x\n");
    // open_memstream allocates the buffer and leaves it to the caller to free.
    free(buffer);
    Destroy(object);
    Destroy(root);
}

TEST(QVUtilLibrary, RelativeNamesUseTheMappingAndTheEngineFolder)
{
    QVServicesInitialize();
    // The mapping belongs to the dispatcher, so the test puts its own in place of the global one
    // and restores the old one at the end.
    QVObject* saved = g_dispatcher;
    auto* dispatcher = new QVDispatcher;
    g_dispatcher = dispatcher;

    // Outside "./" the path is used as it is.
    QVStringRef resolved = nullptr;
    ASSERT_TRUE(QVUtilLibraryResolvePath(QVSTR("/opt/lib/x"), resolved));
    EXPECT_EQ(Text(resolved), "/opt/lib/x");
    QVValueRelease(resolved);

    // A mapped name takes the mapped path.
    ASSERT_TRUE(dispatcher->SetLibraryMapping(QVSTR("ext:/opt/mapped/ext.so")));
    // The mapping is looked up by the name without its "./", so "./ext" finds the entry written
    // before the colon in "ext:/opt/mapped/ext.so".
    ASSERT_TRUE(QVUtilLibraryResolvePath(QVSTR("./ext"), resolved));
    EXPECT_NE(Text(resolved).find("/opt/mapped/ext.so"), std::string::npos) << Text(resolved);
    QVValueRelease(resolved);

    // An unmapped one lives in the engine folder.
    ASSERT_TRUE(QVUtilLibraryResolvePath(QVSTR("./other"), resolved));
    EXPECT_NE(Text(resolved).find("other"), std::string::npos) << Text(resolved);
    QVValueRelease(resolved);

    // A leaf without "." loads with the library extension.
    char folder[] = "/tmp/qvlibXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The test needs a real library to load, so it copies the system's zlib from this Linux path.
    // The copy is named zip.dll while the mapping below says just "zip", so the load works only if
    // the extension is added.
    std::string copy = std::string("cp /usr/lib/x86_64-linux-gnu/libz.so.1 ") + folder + "/zip.dll";
    ASSERT_EQ(system(copy.c_str()), 0);
    QVAutoValue<QVStringRef> mapping(Make(std::string("zip:") + folder + "/zip"));
    ASSERT_TRUE(dispatcher->SetLibraryMapping(mapping));
    QVValueRef library = QVUtilLibraryLoad(QVSTR("./zip"));
    ASSERT_NE(library, nullptr);
    // Finding a function that zlib exports shows that the copy was really loaded, not just its
    // path resolved.
    EXPECT_NE(QVUtilLibraryLookupSymbolCString(library, "zlibVersion"), nullptr);
    char* path = QVUtilLibraryCopyPath(library);
    ASSERT_NE(path, nullptr);
    EXPECT_NE(std::string(path).find("zip.dll"), std::string::npos) << path;
    // The path comes back as a C string that the caller frees.
    free(path);
    QVUtilLibraryUnload(library);
    std::string remove = std::string("rm -rf ") + folder;
    ASSERT_EQ(system(remove.c_str()), 0);

    // Loads that fail answer null quietly.
    EXPECT_EQ(QVUtilLibraryLoad(QVSTR("./no-such-library")), nullptr);
    EXPECT_EQ(QVUtilLibraryLoadCString("no-such-library"), nullptr);
    EXPECT_EQ(QVUtilLibraryCopyPath(nullptr), nullptr);
    // Unloading null must be harmless, so a caller can pass on the outcome of a failed load
    // without a test.
    QVUtilLibraryUnload(nullptr);

    // The global pointer is put back before the delete, so it does not point at a destroyed
    // dispatcher in between.
    g_dispatcher = saved;
    delete dispatcher;
}
