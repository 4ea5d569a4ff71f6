// The system functions with a syntax of their own: the command line, the
// drives and drivers, fonts, folder listings, the registry, the resource
// functions and the media command string. Each reads its operands with the
// operand readers and calls its library operation.
#pragma once

#include "QVOperandsFunction.h"

#include "QVFunctionIds.h"

// "the cmdargs" ["of" index] | "cmdargs" "(" [index] ")": the array of the
// arguments, or the one of that index (862). Error 122 at the word.
class QVCommandArgumentsFunction final : public QVOperandsFunction {
public:
    QVCommandArgumentsFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "the drivernames" | "drivernames" "(" [operand] ")" (91), and "drives"
// alike (92); the operand is read and never evaluated.
class QVDriverNamesFunction final : public QVOperandsFunction {
public:
    QVDriverNamesFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};
class QVDrivesFunction final : public QVOperandsFunction {
public:
    QVDrivesFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "the fontnames" | "fontnames" "(" [kind] ")" (137; the kind 214).
class QVFontNamesFunction final : public QVOperandsFunction {
public:
    QVFontNamesFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "fontstyles" "(" font "," size ")" (139; 216, 217).
class QVFontStylesFunction final : public QVOperandsFunction {
public:
    QVFontStylesFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "the files" | "files" "(" [folder ["," kind]] ")" and "folders" alike:
// 575 and 576 to parse, 892 and 893 for the folder, 905 and 906 for a kind
// other than empty or "detailed".
class QVFilesFunction final : public QVOperandsFunction {
public:
    explicit QVFilesFunction(bool folders);
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

    bool IsFolders() const { return m_folders; }

private:
    bool m_folders;
};

// "mcisendstring" "(" command ")" (240, also for the "the" form; the
// command 307).
class QVMciSendStringFunction final : public QVOperandsFunction {
public:
    QVMciSendStringFunction();
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // The media library is still to come: after its operand the
    // not-implemented error.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "the queryregistry of" key | "queryregistry" "(" key ["," type container]
// ")" (303; the key 468, the container 677).
class QVQueryRegistryFunction final : public QVOperandsFunction {
public:
    QVQueryRegistryFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "setregistry" "(" key "," value ["," type] ")" (376; each 537).
class QVSetRegistryFunction final : public QVOperandsFunction {
public:
    QVSetRegistryFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// The resource functions (350 to parse, 509 for every operand).
using QVResourceOperation = bool (*)(QVExecContext& context, QVStringRef& r_value);
class QVResourceFunction : public QVOperandsFunction {
public:
    QVResourceFunction(uint32_t function_id, const char* keyword, uint32_t minimum,
        uint32_t maximum, QVResourceOperation operation, bool needs_type_and_id = false);
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

private:
    QVResourceOperation m_operation;
    bool m_needsTypeAndId;
};

class QVCopyResourceFunction final : public QVResourceFunction {
public:
    QVCopyResourceFunction();
};
class QVDeleteResourceFunction final : public QVResourceFunction {
public:
    QVDeleteResourceFunction();
};
class QVGetResourceFunction final : public QVResourceFunction {
public:
    QVGetResourceFunction();
};
class QVGetResourcesFunction final : public QVResourceFunction {
public:
    QVGetResourcesFunction();
};
// Error 509 without a call when the third or the fourth operand is empty.
class QVSetResourceFunction final : public QVResourceFunction {
public:
    QVSetResourceFunction();
};
