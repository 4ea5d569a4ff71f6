// The built-in functions that have a syntax or an evaluation of their own,
// one class per function (or per family of functions that share a class and
// differ in a setting the factory fixes).
//
// FIXME: those of a fixed number of operands evaluate through the library
// operation the factory binds, or, without one, do not evaluate yet; each
// exists so that the function factory is complete, and records the
// not-implemented error when it is met (see QVFixedOperandsFunction). Each
// class gains its own file as it is built.
#pragma once

#include "QVBuiltinFunction.h"
#include "QVOneOperandFunction.h"
#include "QVParameterlessFunction.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptFunctions.h"

// A function of a fixed number of operands: the counts it accepts and its
// parse error.
#define QV_FIXED_FUNCTION(ClassName, function_id, keyword, minimum, maximum, error, place)         \
    class ClassName final : public QVFixedOperandsFunction {                                       \
    public:                                                                                        \
        ClassName()                                                                                \
            : QVFixedOperandsFunction(                                                             \
                  function_id, keyword, minimum, maximum, error, QVParseErrorPlace::place)         \
        {                                                                                          \
        }                                                                                          \
    };

QV_FIXED_FUNCTION(QVAnnuityFunction, kQVFunctionAnnuity, "annuity", 2, 2, kQVParseErrorAnnuity, Word)
QV_FIXED_FUNCTION(QVAtan2Function, kQVFunctionAtan2, "atan2", 2, 2, kQVParseErrorAtan2, Word)
QV_FIXED_FUNCTION(QVBaseConvertFunction, kQVFunctionBaseConvert, "baseconvert", 3, 3, kQVParseErrorBaseConvert, Token)
QV_FIXED_FUNCTION(QVCompoundFunction, kQVFunctionCompound, "compound", 2, 2, kQVParseErrorCompound, Word)
QV_FIXED_FUNCTION(QVMatrixMultiplyFunction, kQVFunctionMatrixMultiply, "matrixmultiply", 2, 2, kQVParseErrorMatrixMultiply, Token)
QV_FIXED_FUNCTION(QVRoundFunction, kQVFunctionRound, "round", 1, 2, kQVParseErrorRound, Word)
QV_FIXED_FUNCTION(QVStatRoundFunction, kQVFunctionStatRound, "statround", 1, 2, kQVParseErrorRound, Word)
QV_FIXED_FUNCTION(QVArrayEncodeFunction, kQVFunctionArrayEncode, "arrayencode", 1, 2, kQVParseErrorArrayEncode, Token)
QV_FIXED_FUNCTION(QVVectorDotProductFunction, kQVFunctionVectorDotProduct, "vectordotproduct", 2, 2, kQVParseErrorVectorDotProduct, Token)


// "the frontScripts" and "the backScripts": one class whose flag chooses the
// list; the factory gives it the library's getter.
inline constexpr QVParameterlessFunctionInfo kQVFrontScriptsInfo { kQVFunctionFrontScripts,
    "frontscripts", kQVExecValueTypeString };
inline constexpr QVParameterlessFunctionInfo kQVBackScriptsInfo { kQVFunctionBackScripts,
    "backscripts", kQVExecValueTypeString };
using QVBackScriptsFunction = QVTwoFormFunction<kQVBackScriptsInfo, kQVFrontScriptsInfo>;
// "the screenRect" and "the screenRects": one class whose flag asks for every
// display; the factory gives it the library's getter.
inline constexpr QVParameterlessFunctionInfo kQVScreenRectInfo { kQVFunctionScreenRect,
    "screenrect", kQVFunctionResultOwnType };
inline constexpr QVParameterlessFunctionInfo kQVScreenRectsInfo { kQVFunctionScreenRects,
    "screenrects", kQVFunctionResultOwnType };
using QVScreenRectFunction = QVTwoFormFunction<kQVScreenRectInfo, kQVScreenRectsInfo>;

// "controlatloc" and "controlatscreenloc": a point operand (parse error 522,
// evaluation error 777) in card or screen coordinates; what is there comes
// from the library operation the factory binds, as a string.
inline constexpr QVOneOperandFunctionInfo kQVControlAtLocInfo = { kQVFunctionControlAtLoc,
    "controlatloc", 522, kQVExecValueTypePoint, 777, kQVExecValueTypeString };
inline constexpr QVOneOperandFunctionInfo kQVControlAtScreenLocInfo = {
    kQVFunctionControlAtScreenLoc, "controlatscreenloc", 522, kQVExecValueTypePoint, 777,
    kQVExecValueTypeString };
class QVControlAtLocFunction final : public QVOneOperandFunction {
public:
    QVControlAtLocFunction(bool is_screen, QVOneOperandOperation operation)
        : QVOneOperandFunction(is_screen ? kQVControlAtScreenLocInfo : kQVControlAtLocInfo, operation)
        , m_screen(is_screen)
    {
    }
    bool IsScreen() const { return m_screen; }

private:
    bool m_screen;
};

// The library operation behind the offset functions: the sought and the
// searched operand (strings, or data for bytes, lent), the number of chunks
// to skip and the chunk type; false when it recorded a failure.
using QVOffsetOperation = bool (*)(QVExecContext& context, QVValueRef sought,
    QVValueRef searched, uint32_t skip, uint32_t chunk_type, uint32_t& r_offset);

// The eleven offset functions: the chunk type they count in (61 line to 71
// byte).
class QVOffsetFunction final : public QVFixedOperandsFunction {
public:
    static constexpr uint32_t kChunkTypeByte = 71;

    QVOffsetFunction(uint32_t function_id, const char* keyword, uint32_t chunk_type,
        QVOffsetOperation operation = nullptr)
        : QVFixedOperandsFunction(function_id, keyword, 2, 3, kQVParseErrorOffset,
              QVParseErrorPlace::Token)
        , m_chunkType(chunk_type)
        , m_operation(operation)
    {
    }
    uint32_t GetChunkType() const { return m_chunkType; }

    // The skip count as an unsigned integer (error 364), the sought and the
    // searched text as strings, or data for bytes (365, 366); then the
    // library operation. Without one, the not-implemented error.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

private:
    uint32_t m_chunkType;
    QVOffsetOperation m_operation;
};

#undef QV_FIXED_FUNCTION
