// Scopes: a handler's names are looked up before its script's, the script
// sees only its own, and how a variable comes into being decides whether a
// handler sees it.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptScope.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

QVScriptHandler* HandlerOf(TestScript& script, const char* name)
{
    QVScriptHandler* handler = nullptr;
    script.GetList().FindHandler(QVScriptHandler::kCommand, QVNAME(name), handler);
    return handler;
}

// The handler a found variable belongs to (null for the script's and the
// engine's), or "none" when the scope does not find it.
std::string OwnerOf(QVScriptScope& scope, const char* name, QVScriptHandler* handler)
{
    QVVarRef* reference = nullptr;
    if (scope.FindVariable(QVNAME(name), reference) != kQVParseNormal) return "none";
    std::string owner = reference->GetHandler() == nullptr ? "script"
        : reference->GetHandler() == handler               ? "handler"
                                                           : "other";
    QVExpressionDelete(reference);
    return owner;
}

bool FindsConstant(QVScriptScope& scope, const char* name)
{
    QVExpression* node = nullptr;
    bool found = scope.FindConstant(QVNAME(name), node) == kQVParseNormal;
    QVExpressionDelete(node);
    return found;
}

} // namespace

TEST(QVScriptScope, HandlersSeeTheScriptsConstantsAndTheScriptSeesOnlyItsOwn)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("constant kScript = \"s\"\n"
                               "on h\n"
                               "  constant kHandler = \"h\"\n"
                               "  return kScript & kHandler\n"
                               "end h\n"
                               // A script constant after the handler may reuse its name.
                               "constant kHandler = \"again\"\n"))
        << ParseErrorText();
    EXPECT_EQ(script.Call("h", {}, false), "sh");
    QVScriptHandler* handler = HandlerOf(script, "h");
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(FindsConstant(*handler, "kScript"));
    EXPECT_TRUE(FindsConstant(*handler, "kHandler"));
    EXPECT_FALSE(FindsConstant(*handler, "kNowhere"));

    // A name its script already uses for a constant is no name a handler
    // may declare.
    TestScript clash;
    EXPECT_FALSE(clash.Compile("constant kShared = 1\n"
                               "on h\n"
                               "  constant kShared = 2\n"
                               "end h\n"));
    EXPECT_NE(ParseErrorText().find("219,3,3,kShared"), std::string::npos) << ParseErrorText();
    QVParseErrors().Clear();
}

TEST(QVScriptScope, VariablesAreFoundInTheHandlerThenInTheScript)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("on h\nend h\n")) << ParseErrorText();
    QVScriptHandlerList& list = script.GetList();
    QVScriptHandler* handler = HandlerOf(script, "h");
    ASSERT_NE(handler, nullptr);

    // A script local made for an undeclared name holds its own name, and a
    // handler passes over it; a declared one starts empty and is seen.
    QVVarRef* reference = nullptr;
    ASSERT_EQ(
        list.DeclareVariable(QVNAME("sImplicit"), nullptr, QVVariableOrigin::kImplicit, reference),
        kQVParseNormal);
    QVExpressionDelete(reference);
    ASSERT_EQ(
        list.DeclareVariable(QVNAME("sDeclared"), nullptr, QVVariableOrigin::kDeclared, reference),
        kQVParseNormal);
    QVExpressionDelete(reference);
    EXPECT_EQ(OwnerOf(*handler, "sImplicit", handler), "none");
    EXPECT_EQ(OwnerOf(list, "sImplicit", handler), "script");
    EXPECT_EQ(OwnerOf(*handler, "sDeclared", handler), "script");
    // The engine's variables are reached through the script.
    EXPECT_EQ(OwnerOf(*handler, "msg", handler), "script");

    // A local of the handler comes before the script's of the same name,
    // and the script never sees the handler's.
    ASSERT_EQ(handler->DeclareVariable(
                  QVNAME("sDeclared"), nullptr, QVVariableOrigin::kDeclared, reference),
        kQVParseNormal);
    QVExpressionDelete(reference);
    ASSERT_EQ(
        handler->DeclareVariable(QVNAME("hOnly"), nullptr, QVVariableOrigin::kImplicit, reference),
        kQVParseNormal);
    QVExpressionDelete(reference);
    EXPECT_EQ(OwnerOf(*handler, "sDeclared", handler), "handler");
    EXPECT_EQ(OwnerOf(list, "sDeclared", handler), "script");
    EXPECT_EQ(OwnerOf(list, "hOnly", handler), "none");
}

TEST(QVScriptScope, GlobalsAreDeclaredOnceAndListedOnce)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("global gShared, gScript\n"
                               "on h\n"
                               "  global gShared, gOwn, gShared\n"
                               "end h\n"))
        << ParseErrorText();
    QVScriptHandler* handler = HandlerOf(script, "h");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetGlobalCount(), 2);
    EXPECT_EQ(script.GetList().GetGlobalCount(), 2);
    QVStringRef names = nullptr;
    ASSERT_TRUE(handler->ListGlobalNames(names));
    EXPECT_EQ(StringToUtf8(names), "gShared,gOwn,gScript");
    QVValueRelease(names);
}

// Past a handful of names the declarations are looked up through an index:
// every one is still found in any case, and a script and its handler share
// one global of each name.
TEST(QVScriptScope, LongDeclarationListsFindEveryNameInAnyCase)
{
    constexpr int kCount = 40;
    std::string text;
    for (int index = 0; index < kCount; index++) {
        std::string number = std::to_string(index);
        text += "global gMany" + number + "\n";
        text += "constant kMany" + number + " = \"c" + number + "\"\n";
    }
    text += "on h\n  global GMANY7, gOwn\n  put \"g\" into gMany7\n  return kmany3 & gmany7\nend h\n";
    TestScript script;
    ASSERT_TRUE(script.Compile(text.c_str())) << ParseErrorText();
    EXPECT_EQ(script.GetList().GetGlobalCount(), kCount);
    QVScriptHandler* handler = HandlerOf(script, "h");
    ASSERT_NE(handler, nullptr);
    for (int index = 0; index < kCount; index++) {
        std::string number = std::to_string(index);
        SCOPED_TRACE(number);
        EXPECT_TRUE(FindsConstant(*handler, ("KMANY" + number).c_str()));
        EXPECT_EQ(OwnerOf(*handler, ("gmany" + number).c_str(), handler), "script");
        // One global variable of each name, whatever the case it is asked in.
        QVVariable* global = QVGlobalVariableLookupCString(("GMany" + number).c_str());
        ASSERT_NE(global, nullptr);
        EXPECT_EQ(QVGlobalVariableFind(QVNAME(("gmany" + number).c_str())), global);
    }
    EXPECT_FALSE(FindsConstant(*handler, "kMany40"));
    EXPECT_EQ(QVGlobalVariableLookupCString("gMany40"), nullptr);
    EXPECT_EQ(script.Call("h", {}, false), "c3g");
    EXPECT_EQ(GlobalText("GMANY7"), "g");

    QVStringRef names = nullptr;
    ASSERT_TRUE(handler->ListGlobalNames(names));
    std::string listed = StringToUtf8(names);
    QVValueRelease(names);
    // The handler's first, then the script's not listed yet, each once.
    EXPECT_EQ(listed.substr(0, strlen("gMany7,gOwn,gMany0,")), "gMany7,gOwn,gMany0,");
    EXPECT_EQ(listed.find("gMany7", 1), std::string::npos);
}
