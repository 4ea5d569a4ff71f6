// The interface operations that wait for the importer end with their errors,
// after the checks they already make; EPS files import onto the default
// stack's current card.

#include "QVInterfaceSeams.h"

#include "EngineTestSupport.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Drives the interface operations directly, each with a fresh context, and compares the first code
// in the shared error list with the one expected. That list outlives a context, so it is cleared
// before each operation and again when a test or helper is done. For EPS files, ImportStack
// supplies the default stack, WriteFile makes the input and ImportFile reduces an import to one
// code, 0 meaning no error. LastErrorOf also yields 0 when the list is empty, but records a test
// failure if the context is not in the error state.
uint32_t LastErrorOf(QVExecContext& context)
{
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    uint32_t count = QVExecutionErrors().GetCount();
    return count != 0 ? QVExecutionErrors().GetFirstCode() : 0;
}

TEST(InterfaceSeamsTest, SelectedButtonWithoutACardIsError527)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVStringRef button = nullptr;
    QVInterfaceEvalSelectedButton(context, false, 1, button);
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(LastErrorOf(context), kQVExecErrorSelectedButtonObject);
    QVExecutionErrors().Clear();
    // The first context already has the error status, so reusing it would let the second call pass
    // without failing itself.
    QVExecContext other;
    QVInterfaceEvalSelectedButtonOf(other, true, 2, nullptr, 0, button);
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(LastErrorOf(other), kQVExecErrorSelectedButtonObject);
    QVExecutionErrors().Clear();
}

TEST(InterfaceSeamsTest, ImportChecksTheDiskCategoryThenFails)
{
    QVStringRef path = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("/tmp/picture.eps", &path));
    for (auto import : { QVInterfaceExecImportStack }) {
        QVExecutionErrors().Clear();
        QVExecContext context;
        import(context, path);
        EXPECT_EQ(LastErrorOf(context), kQVExecErrorImportFailed);

        // The restriction applies beyond this context, so it is lifted again before the round
        // ends. The same path now gives the disk error instead of the import error, which shows
        // that the permission check comes first. The checks are EXPECT, not ASSERT, so a failure
        // still reaches the reset.
        QVSecurityRestrictAll();
        QVExecutionErrors().Clear();
        QVExecContext restricted;
        import(restricted, path);
        EXPECT_EQ(LastErrorOf(restricted), kQVExecErrorDiskRestricted);
        QVSecurityReset();
    }
    QVExecutionErrors().Clear();
    QVValueRelease(path);
}

// A stack to import into, the default stack while it lives.
struct ImportStack {
    // The member initializer of stack has already run, so the body can use it. The width of 400 is
    // what the centring check relies on: the middle of the card is at 200. A constructor cannot
    // use ASSERT, hence EXPECT.
    ImportStack()
    {
        EXPECT_TRUE(QVServicesInitialize());
        stack->SetNameFromCString("Imports");
        stack->SetRectValue({ 0, 0, 400, 300 });
        g_defaultStack.SetObject(stack);
    }
    ~ImportStack()
    {
        // The global handle lets go before the stack is deleted, so it is not left set to a stack
        // that is gone.
        g_defaultStack.SetObject(nullptr);
        delete stack;
    }
    // The destructor deletes the stack, so a copy would delete it a second time.
    ImportStack(const ImportStack&) = delete;
    ImportStack& operator=(const ImportStack&) = delete;
    // Gives 0 both for a card without EPS objects and for a stack without a current card.
    uint32_t CountEps()
    {
        QVCard* card = stack->GetCurrentCard();
        return card != nullptr ? card->CountControls(kQVObjectTypeEps, 0) : 0;
    }
    QVStack* stack = new QVStack;
};

uint32_t ImportFile(const std::string& path)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVStringRef text = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(path.c_str(), &text));
    QVInterfaceExecImportEps(context, text);
    QVValueRelease(text);
    // The code is read before the list is cleared below; after that it would be lost.
    const uint32_t code = context.GetStatus() == kQVExecStatusError ? LastErrorOf(context) : 0;
    QVExecutionErrors().Clear();
    return code;
}

// Binary mode and the explicit size keep zero bytes and line feeds as given, which the DOS header
// below needs. If the file cannot be opened, the test is marked as failed and the path is still
// returned.
std::string WriteFile(const char* name, const std::string& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return path;
}

TEST(InterfaceSeamsTest, ImportEpsPutsTheDocumentOnTheCurrentCard)
{
    ImportStack target;
    const std::string good = WriteFile("drawing.eps",
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 120 60\n%%EndComments\nshowpage\n");
    EXPECT_EQ(ImportFile(good), 0u);
    // ASSERT stops the test here if nothing was imported, before the control is looked up and
    // dereferenced.
    ASSERT_EQ(target.CountEps(), 1u);
    QVControl* eps = target.stack->GetCurrentCard()->FindControlByIndex(kQVObjectTypeEps, 0, 0);
    ASSERT_NE(eps, nullptr);
    QVStringRef name = QVNameGetString(eps->GetName());
    EXPECT_STREQ(QVStringGetCString(name), "drawing.eps");
    // Centred on the card.
    const QVRectangle rect = eps->GetRect();
    // For a control 120 wide, as in the bounding box, x must be 140: 140 + 60 = 200.
    EXPECT_EQ(rect.x + rect.width / 2, 200);

    // A file that is not there, a document whose DOS header points past its
    // end, and a stack that cannot be changed add nothing.
    EXPECT_EQ(
        ImportFile(::testing::TempDir() + "missing.eps"), uint32_t(kQVExecErrorImportOpenFile));
    // The numbers in the header are little-endian. Byte 5 is the second byte of the offset, so
    // 0x10 there means 0x1000, or 4096, and byte 8 gives a length of 10. The file has only 30
    // bytes, so that range lies wholly outside it.
    std::string dos(30, '\0');
    dos[0] = char(0xC5);
    dos[1] = char(0xD0);
    dos[2] = char(0xD3);
    dos[3] = char(0xC6);
    dos[5] = 0x10; // the PostScript 4096 bytes in
    dos[8] = 10;
    EXPECT_EQ(ImportFile(WriteFile("broken.eps", dos)), uint32_t(kQVExecErrorImportFailed));
    target.stack->SetFlagOn(kQVStackFlagCantModify);
    EXPECT_EQ(ImportFile(good), uint32_t(kQVExecErrorImportCantModify));
    // Cleared before the next case, so that the disk restriction is the only reason left for a
    // refusal.
    target.stack->SetFlagOff(kQVStackFlagCantModify);
    QVSecurityRestrictAll();
    EXPECT_EQ(ImportFile(good), uint32_t(kQVExecErrorDiskRestricted));
    QVSecurityReset();
    // Still the one object from the first import; none of the four refused imports left a partial
    // object behind.
    EXPECT_EQ(target.CountEps(), 1u);
}

} // namespace
