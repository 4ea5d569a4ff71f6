// The interface operations that wait for the controls' families and the
// importer end with their errors, after the checks they already make.

#include "QVInterfaceSeams.h"

#include "EngineTestSupport.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

uint32_t LastErrorOf(QVExecContext& context)
{
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    uint32_t count = QVExecutionErrors().GetCount();
    return count != 0 ? QVExecutionErrors().GetFirstCode() : 0;
}

TEST(InterfaceSeamsTest, SelectedButtonIsError527)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVStringRef button = nullptr;
    QVInterfaceEvalSelectedButton(context, false, 1, button);
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(LastErrorOf(context), kQVExecErrorSelectedButtonObject);
    QVExecutionErrors().Clear();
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
    for (auto import : { QVInterfaceExecImportEps, QVInterfaceExecImportStack }) {
        QVExecutionErrors().Clear();
        QVExecContext context;
        import(context, path);
        EXPECT_EQ(LastErrorOf(context), kQVExecErrorImportFailed);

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

} // namespace
