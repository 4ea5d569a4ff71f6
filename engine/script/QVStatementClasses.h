// The statement classes that the statement factory creates, one per
// statement keyword (or per family of keywords that share a class and differ
// in a setting the factory fixes).
//
// FIXME: these statements do not parse or run yet. Each class exists so that
// the factory is complete; its parse records the not-implemented error at its
// keyword, so a script that uses it fails to compile instead of appearing to
// work. Each class gains its own file as its statement is built. "break",
// "breakpoint", "redo" and "undo" already parse: they read nothing.
#pragma once

#include "QVAutoExpression.h"
#include "QVCompiledExpression.h"
#include "QVExecContext.h"
#include "QVFlaggedNode.h"
#include "QVStatement.h"

#include <vector>

class QVChunk;
class QVFunctionCall;

// A statement that knows its keyword. It reads nothing after the keyword.
class QVKeywordStatement : public QVStatement {
public:
    explicit QVKeywordStatement(const char* keyword)
        : m_keyword(keyword)
    {
    }

    void Dump(std::string& r_out) const override;

    const char* GetKeyword() const { return m_keyword; }

private:
    const char* m_keyword;
};

// A statement whose parse is still to come.
class QVPendingStatement : public QVKeywordStatement {
public:
    explicit QVPendingStatement(const char* keyword)
        : QVKeywordStatement(keyword)
    {
    }

    QVParseResult Parse(QVScriptPoint& point) override;
};

#define QV_PENDING_STATEMENT(ClassName, keyword)                                                   \
    class ClassName final : public QVPendingStatement {                                            \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVPendingStatement(keyword)                                                          \
        {                                                                                          \
        }                                                                                          \
    };

#define QV_BARE_STATEMENT(ClassName, keyword)                                                      \
    class ClassName final : public QVKeywordStatement {                                            \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVKeywordStatement(keyword)                                                          \
        {                                                                                          \
        }                                                                                          \
    };

// A flag that the factory fixes, and the keyword it stands for.
#define QV_FLAGGED_STATEMENT(ClassName, Accessor, on_keyword, off_keyword)                         \
    QV_FLAGGED_NODE(ClassName, QVPendingStatement, Accessor, (flag ? on_keyword : off_keyword))

QV_BARE_STATEMENT(QVRedoStatement, "redo")

// "convert" container [from format] to format: a date or time between its
// forms. The container is a variable (or an element of one); any other
// expression converts into "it".
class QVConvertStatement final : public QVKeywordStatement {
public:
    QVConvertStatement()
        : QVKeywordStatement("convert")
    {
    }
    ~QVConvertStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVVarRef* m_container { nullptr };
    QVAutoExpression m_source;
    uint32_t m_fromPrimary { 0 };
    uint32_t m_fromSecondary { 0 };
    uint32_t m_toPrimary { 0 };
    uint32_t m_toSecondary { 0 };
};
// "delete" (and "clear") of a variable or of an element of one: "delete
// local x", "delete variable x[k]", "delete x[k]". The built-in library
// derives the forms that delete files, folders and objects from it.
class QVDeleteStatement : public QVKeywordStatement {
public:
    QVDeleteStatement()
        : QVKeywordStatement("delete")
    {
    }
    ~QVDeleteStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

protected:
    // Whether a list of chunks that is not of variables' text is kept (for
    // ExecObjects) rather than refused.
    virtual bool AcceptsObjects() const { return false; }
    // Runs a kept list whose first chunk is not of a variable's text.
    virtual void ExecObjects(QVExecContext& context, QVChunk* chunks);

private:
    void ExecChunks(QVExecContext& context);

    QVVarRef* m_variable { nullptr };
    // Chunks of variables' text, joined by "and".
    QVChunk* m_chunks { nullptr };
    // The form that names the variable with a declaration word.
    bool m_declared { false };
};
// "find" [mode] text ["in" field]: searches fields for the text.
class QVFindStatement final : public QVKeywordStatement {
public:
    QVFindStatement()
        : QVKeywordStatement("find")
    {
    }
    ~QVFindStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    uint16_t m_mode { 0 };
    QVAutoExpression m_text;
    QVChunk* m_field { nullptr };
};
// "get" expression: the value goes into "it" without conversion.
class QVGetStatement final : public QVStatement {
public:
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_value;
};
// "paste": the clipboard's objects onto the current card.
class QVPasteStatement final : public QVKeywordStatement {
public:
    QVPasteStatement()
        : QVKeywordStatement("paste")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
};
// "put" value [("into" | "after" | "before") destination]: into a variable
// (or an element of one), into the message box, or, without a destination,
// into the message box as well. The server outputs parse and are refused.
class QVPutStatement final : public QVStatement {
public:
    enum Form : uint8_t {
        kNone = 0,
        kAfter = 1,
        kBefore = 4,
        kInto = 7,
        kHeader = 15,
        kNewHeader = 16,
        kContent = 17,
        kMarkup = 18,
        kBinary = 19,
        kCookie = 20,
    };

    ~QVPutStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVParseResult ParseCookie(QVScriptPoint& point);
    // "put into" a local of the running handler, and every other form.
    void ExecIntoLocal(QVExecContext& context);
    // ExecIntoLocal for a value that is a handler function call: the value
    // the call leaves in "the result" goes to the local from there.
    void ExecCallIntoLocal(QVExecContext& context);
    void ExecOther(QVExecContext& context);
    // The cookie form's evaluations, which store nothing.
    void ExecCookie(QVExecContext& context);
    // Stores the evaluated value (consumed) into the destination: inline in
    // ExecOther, and out of line for the local that is not there.
    void Store(QVExecContext& context, QVExecValue& x_value);
    void StoreOutOfLine(QVExecContext& context, QVExecValue& x_value);

    QVAutoExpression m_value;
    // A variable reference, or null for the message box.
    QVChunk* m_destination { nullptr };
    QVAutoExpression m_cookieName;
    QVAutoExpression m_cookiePath;
    QVAutoExpression m_cookieDomain;
    QVAutoExpression m_cookieExpiry;
    Form m_form { kNone };
    bool m_unicode { false };
    bool m_messageBox { false };
    // The destination's variable reference once the destination was found
    // to be a plain variable, which it then stays.
    QVVarRef* m_plainDestination { nullptr };
    // Set with it when "put into" names a local of the running handler; the
    // second instead when the value is also a handler function call, which
    // is m_callValue then. Two flags, so that each form tests one byte as it
    // is, with no load to compare twice.
    bool m_localDestination { false };
    bool m_localCallDestination { false };
    QVFunctionCall* m_callValue { nullptr };
};
QV_PENDING_STATEMENT(QVReplyStatement, "reply")
QV_PENDING_STATEMENT(QVRequestStatement, "request")
// "resolve" "image" ["id"] expression "relative" "to" object.
class QVResolveStatement final : public QVKeywordStatement {
public:
    QVResolveStatement()
        : QVKeywordStatement("resolve")
    {
    }
    ~QVResolveStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    QVChunk* m_object { nullptr };
    QVAutoExpression m_nameOrId;
    bool m_byId { false };
};
// "return" [value] ["for" ("value" | "error")]: the value becomes "the
// result" with its kind, and the status becomes return.
class QVReturnStatement final : public QVStatement {
public:
    // Each mode is the kind of "the result" it leaves.
    enum Mode : uint8_t {
        kPlain = kQVExecResultPlain,
        kForValue = kQVExecResultForValue,
        kForError = kQVExecResultForError,
    };
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
    // Exec of the commonest return, a plain variable's value into "the
    // result" holding nothing, made in place (QVReturnQuickly.h); false,
    // with nothing done, for every other, which Exec makes.
    inline bool ReturnQuickly(QVExecContext& context) const;
    // True for the return of a plain parameter or local, which
    // ReturnQuickly may make.
    bool ReturnsFrameVariable() const { return m_variableValue != nullptr; }
    // ReturnQuickly for the first statement of a handler's direct call,
    // which finds "the result" of the call before still there (nothing can
    // read it in between): it stays when it is the value returned now.
    // False, with nothing done, when the result must first be cleared.
    inline bool ReturnOpeningQuickly(QVExecContext& context) const;

private:
    // Every return but the plain read of a variable into an empty result.
    void ExecOther(QVExecContext& context);

    QVAutoExpression m_value;
    // The value when it is a reference to a parameter or local with no keys,
    // whose read the statement makes itself.
    const QVVarRef* m_variableValue { nullptr };
    Mode m_mode { kPlain };
};
// "set" ["the"] property ["of" object] "to" value.
class QVSetStatement final : public QVKeywordStatement {
public:
    QVSetStatement()
        : QVKeywordStatement("set")
    {
    }
    ~QVSetStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    // The property the statement sets, and the value.
    QVProperty* m_property { nullptr };
    QVAutoExpression m_value;
};
// "sort" [unit] [direction] [type] [of | in] container [by key]: the lines
// or items of a container, or the cards of a stack.
class QVSortStatement final : public QVKeywordStatement {
public:
    enum : uint32_t {
        kUnitNone = 60,
        kUnitCards = 46,
        kUnitMarkedCards = 47,
        kUnitLines = 61,
        kUnitItems = 64,
        kAscending = 12,
        kDescending = 13,
        kText = 7,
        kBinary = 8,
        kNumeric = 9,
        kInternational = 10,
        kDateTime = 11,
    };

    QVSortStatement()
        : QVKeywordStatement("sort")
    {
    }
    ~QVSortStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
    void ExecObject(QVExecContext& context);

private:
    QVVarRef* m_container { nullptr };
    // A chunk that names an object (a field's text) as the container.
    QVChunk* m_object { nullptr };
    uint32_t m_unit { kUnitNone };
    uint32_t m_direction { kAscending };
    uint32_t m_type { kText };
    QVAutoExpression m_key;
};

// The control structures and transfers. The compound statements read their
// blocks themselves, up to their "end" line.
class QVOperator;

class QVIfStatement final : public QVStatement {
public:
    ~QVIfStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVParseResult ParseClauses(QVScriptPoint& point);
    // Exec past a compiled test that left nothing to run or a return made
    // in place: the condition evaluated when the test is undecided, and the
    // branch run as a block.
    void ExecBlock(QVExecContext& context, QVCompiledExpression::Condition test);
    // The branch when it is a single return, else null.
    static const QVReturnStatement* LoneReturn(const QVStatement* branch);

    QVAutoExpression m_condition;
    // The condition when it is an operator, whose compiled form may give
    // its bool directly.
    QVOperator* m_operatorCondition { nullptr };
    QVStatement* m_then { nullptr };
    QVStatement* m_else { nullptr };
    // Each branch when it is a single return, whose commonest form the
    // statement makes in place.
    const QVReturnStatement* m_thenReturn { nullptr };
    const QVReturnStatement* m_elseReturn { nullptr };
};

class QVRepeatStatement final : public QVStatement {
public:
    // The words of the repeat forms.
    enum Form : uint32_t {
        kEach = 1,
        kFor = 2,
        kForever = 3,
        kUntil = 5,
        kWhile = 6,
        kWith = 7,
        kCount = 8,
    };

    ~QVRepeatStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVParseResult ParseWith(QVScriptPoint& point);
    QVParseResult ParseEach(QVScriptPoint& point);
    QVParseResult ParseVariable(QVScriptPoint& point);
    void ExecWith(QVExecContext& context);
    void ExecForEach(QVExecContext& context);
    void ExecForEachKey(QVExecContext& context, QVArrayRef array);

    Form m_form { kForever };
    QVAutoExpression m_start;
    QVAutoExpression m_main;
    QVAutoExpression m_loopVariable;
    double m_step { 1.0 };
    QVAutoExpression m_stepExpression;
    QVStatement* m_body { nullptr };
    uint32_t m_unit { 0 };
};

class QVSwitchStatement final : public QVStatement {
public:
    ~QVSwitchStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_value;
    std::vector<QVAutoExpression> m_cases;
    std::vector<uint16_t> m_caseStarts;
    QVStatement* m_body { nullptr };
    int16_t m_defaultStart { -1 };
};

class QVTryStatement final : public QVStatement {
public:
    ~QVTryStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVStatement* m_try { nullptr };
    QVStatement* m_catch { nullptr };
    QVStatement* m_finally { nullptr };
    QVAutoExpression m_errorVariable;
};

// "exit repeat", "exit switch", "exit to top", "exit" handler-name.
class QVExitStatement final : public QVStatement {
public:
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    uint32_t m_mode { 4 };
};

class QVNextStatement final : public QVStatement {
public:
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
};

class QVPassStatement final : public QVStatement {
public:
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    bool m_toTop { false };
};

class QVThrowStatement final : public QVStatement {
public:
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVAutoExpression m_error;
};

// "global" name, ...: the names are declared while the script is parsed;
// running does nothing.
class QVGlobalStatement final : public QVKeywordStatement {
public:
    QVGlobalStatement()
        : QVKeywordStatement("global")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
};

// "local" name [= initial], ... and "constant" name = initial, ....
class QVLocalStatement final : public QVKeywordStatement {
public:
    explicit QVLocalStatement(bool is_constant)
        : QVKeywordStatement(is_constant ? "constant" : "local")
        , m_constant(is_constant)
    {
    }
    bool IsConstant() const { return m_constant; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    bool m_constant;
};

// "add" source [to] destination, "subtract" source [from] destination,
// "multiply" destination [by] source and "divide" destination [by] source:
// numbers, or arrays element by element. The destination is a variable, or
// an element of one.
class QVArithmeticStatement : public QVKeywordStatement {
public:
    ~QVArithmeticStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

protected:
    QVArithmeticStatement(const char* keyword, uint32_t operation);

private:
    QVParseResult ParseDestination(QVScriptPoint& point);
    QVParseResult ParseSource(QVScriptPoint& point);

    // The sum or difference of a plain variable holding a number and a
    // number literal or another such variable, put into the variable; false,
    // nothing changed, for any other operands or a result that overflows
    // (which the general way reports).
    bool AddOrSubtractInPlace(QVExecContext& context);
    // The change of an element named by a variable and one key, the key
    // evaluated once for the read and the write. Consumes the source.
    void ExecOnElement(QVExecContext& context, QVExecValue& x_source);

    uint32_t m_operation;
    QVAutoExpression m_source;
    QVVarRef* m_destination { nullptr };
    // A chunk destination ("item 2 of y"), or none. A chunk that names a
    // plain variable lends its reference to m_destination.
    QVChunk* m_chunkDestination { nullptr };
    // The source when it is a variable reference itself (the source tree
    // owns it), for "add i to total" in a counting loop; or the number of a
    // number literal source, for "add 1 to n".
    QVVarRef* m_sourceVariable { nullptr };
    double m_sourceNumber { 0 };
    bool m_sourceIsNumber { false };
    // Add or subtract, a destination and a source that may take the
    // in-place way (plain references or a number literal).
    bool m_inPlace { false };
};

#define QV_ARITHMETIC_STATEMENT(ClassName, keyword, operation)                                     \
    class ClassName final : public QVArithmeticStatement {                                         \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVArithmeticStatement(keyword, operation)                                            \
        {                                                                                          \
        }                                                                                          \
    };

QV_ARITHMETIC_STATEMENT(QVAddStatement, "add", 10)
QV_ARITHMETIC_STATEMENT(QVSubtractStatement, "subtract", 11)
QV_ARITHMETIC_STATEMENT(QVMultiplyStatement, "multiply", 6)
QV_ARITHMETIC_STATEMENT(QVDivideStatement, "divide", 7)
#undef QV_ARITHMETIC_STATEMENT

// "combine" and "split" variable (with | by | using) (row | column |
// delimiter [and delimiter]) [as set].
class QVCombineStatement final : public QVKeywordStatement {
public:
    enum Mode : uint8_t { kDelimiters = 0, kByRow = 1, kByColumn = 2, kAsSet = 0x10 };

    explicit QVCombineStatement(bool is_combine)
        : QVKeywordStatement(is_combine ? "combine" : "split")
        , m_combine(is_combine)
    {
    }
    ~QVCombineStatement() override;
    bool IsCombine() const { return m_combine; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    bool m_combine;
    uint8_t m_mode { kDelimiters };
    QVVarRef* m_target { nullptr };
    QVAutoExpression m_first;
    QVAutoExpression m_second;
};

// "break": the same as "exit switch".
class QVBreakStatement final : public QVKeywordStatement {
public:
    QVBreakStatement()
        : QVKeywordStatement("break")
    {
    }
    void Exec(QVExecContext& context) override;
};

// Runs a statement list: each statement at its position; a failure records
// the code after the statement's own error. An empty list gives normal.
QVExecStatus QVEngineExecStatements(QVExecContext& context, QVStatement* first, uint32_t error);

// Statements of a block, up to (and not including) a block word. The block
// word's type goes into r_word (0 at the end of the script); the codes are
// for a statement that fails to parse, for a token that cannot start a
// statement and for a tokenizer error.
QVParseResult QVStatementParseBlock(QVScriptPoint& point, QVStatement*& r_first, uint32_t& r_word,
    uint32_t statement_error, uint32_t token_error, uint32_t tokenizer_error);

// The depth of "try" statements running, process-wide.
extern int32_t QVEngineTryDepth;

// "encrypt" | "decrypt" source "using" (cipher "with" ["key" | "password"]
// value ["and" "salt" salt] ["and" "iv" iv] ["at" bits "bit"] | "rsa" "with"
// ("public" | "private") "key" key ["and" "passphrase" passphrase]). The
// result goes into "it"; the security library's words into "the result".
// Its parse and run live in the built-in library (QVSecurityStatements.cpp).
class QVEncryptStatement final : public QVKeywordStatement {
public:
    explicit QVEncryptStatement(bool decrypt)
        : QVKeywordStatement(decrypt ? "decrypt" : "encrypt")
        , m_decrypt(decrypt)
    {
    }
    bool IsDecrypt() const { return m_decrypt; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    QVParseResult ParseRsa(QVScriptPoint& point);
    QVParseResult ParseCipher(QVScriptPoint& point);

    QVAutoExpression m_cipher;
    QVAutoExpression m_source;
    QVAutoExpression m_key;
    QVAutoExpression m_bits;
    QVAutoExpression m_salt;
    QVAutoExpression m_iv;
    QVAutoExpression m_rsaKey;
    QVAutoExpression m_passphrase;
    uint32_t m_rsaKeyKind { 0 };
    uint8_t m_password { 0 };
    uint8_t m_rsa { 0 };
    uint8_t m_decrypt { 0 };
};
// "define" | "undefine" name ["of" | "on"] object: checked when parsed,
// nothing when run. Parsed by the built-in library
// (QVVisibilityStatements.cpp).
class QVDefineStatement final : public QVKeywordStatement {
public:
    explicit QVDefineStatement(bool is_define)
        : QVKeywordStatement(is_define ? "define" : "undefine")
        , m_define(is_define)
    {
    }
    ~QVDefineStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    bool IsDefine() const { return m_define; }

private:
    QVChunk* m_object { nullptr };
    bool m_define;
};

// "include" and "require" text: this build runs no server scripts.
class QVIncludeStatement final : public QVKeywordStatement {
public:
    explicit QVIncludeStatement(bool require)
        : QVKeywordStatement(require ? "require" : "include")
        , m_require(require)
    {
    }
    bool IsRequire() const { return m_require; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    bool m_require;
    QVAutoExpression m_file;
};

// "mark" and "unmark": a card, all cards, the cards where a condition holds
// or the cards on which a text is found.
class QVMarkStatement final : public QVKeywordStatement {
public:
    enum Form : uint8_t { kCard = 0, kAll = 1, kWhere = 2, kFinding = 3 };

    explicit QVMarkStatement(bool mark)
        : QVKeywordStatement(mark ? "mark" : "unmark")
        , m_mark(mark)
    {
    }
    ~QVMarkStatement() override;
    bool IsMark() const { return m_mark; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

private:
    bool m_mark;
    Form m_form { kCard };
    uint16_t m_mode { 0 };
    QVAutoExpression m_where;
    QVAutoExpression m_finding;
    QVChunk* m_field { nullptr };
    QVChunk* m_card { nullptr };
};

// "copy" [list] ["to" destination]; "cut" is the same statement that also
// removes what it copies. Without a list it copies the selection; a text
// chunk copies that text; objects go to the clipboard or, with a
// destination, into that container.
class QVCopyStatement : public QVKeywordStatement {
public:
    QVCopyStatement()
        : QVKeywordStatement("copy")
    {
    }
    ~QVCopyStatement() override;
    virtual bool IsCut() const { return false; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

protected:
    explicit QVCopyStatement(const char* keyword)
        : QVKeywordStatement(keyword)
    {
    }

private:
    QVChunk* m_list { nullptr };
    QVChunk* m_destination { nullptr };
};

class QVCutStatement final : public QVCopyStatement {
public:
    QVCutStatement()
        : QVCopyStatement("cut")
    {
    }
    bool IsCut() const override { return true; }
};

// The array set operations "union", "intersect", "difference" and
// "symmetric" "difference": left [with] right [recursively] [into variable].
// "recursively" turns union into 2 and intersect into 4.
class QVArraySetStatement final : public QVKeywordStatement {
public:
    enum Operation : uint32_t {
        kUnion = 1,
        kIntersect = 3,
        kDifference = 5,
        kSymmetric = 6,
    };

    static const char* KeywordForOperation(uint32_t operation);

    explicit QVArraySetStatement(uint32_t operation)
        : QVKeywordStatement(KeywordForOperation(operation))
        , m_operation(operation)
    {
    }
    ~QVArraySetStatement() override;
    uint32_t GetOperation() const { return m_operation; }
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    uint32_t m_operation;
    // The left operand read as a variable, or as an expression.
    QVVarRef* m_target { nullptr };
    QVAutoExpression m_left;
    QVAutoExpression m_right;
    QVVarRef* m_into { nullptr };
    bool m_recursive { false };
};

// "enable", "disable", "hilite" and "unhilite" list: the boolean property
// they set (disabled or hilite) and the value they set it to, for every
// object of the list (or menu item, for a chunk of a button's text). Run by
// the built-in library (QVVisibilityStatements.cpp).
class QVEnableStatement final : public QVKeywordStatement {
public:
    QVEnableStatement(const char* keyword, uint32_t property_id, bool value)
        : QVKeywordStatement(keyword)
        , m_propertyId(property_id)
        , m_value(value)
    {
    }
    ~QVEnableStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;
    uint32_t GetPropertyId() const { return m_propertyId; }
    bool GetValue() const { return m_value; }

private:
    QVChunk* m_list { nullptr };
    uint32_t m_propertyId;
    bool m_value;
};

// A handler word ("on", "function", ...) met inside a handler: it never
// parses, so the handler reports the misplaced word.
class QVHandlerWordStatement final : public QVStatement {
public:
    QVParseResult Parse(QVScriptPoint& point) override;
    void Dump(std::string& r_out) const override;
};

#include "QVMessageStatementClasses.h"
#include "QVNavigationStatementClasses.h"

#undef QV_PENDING_STATEMENT
#undef QV_BARE_STATEMENT
#undef QV_FLAGGED_STATEMENT
