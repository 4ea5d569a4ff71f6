// The statement factory: the node of each statement id of the statement
// keyword table.

#include "QVBuiltinLibrary.h"

#include "QVStatementClasses.h"

#include "QVModeHooks.h"

#include <new>

namespace {

// Property ids and values of the enable family.
constexpr uint32_t kPropertyDisabled = 260;
constexpr uint32_t kPropertyHilite = 469;

template<typename Node, typename... Arguments> QVStatement* Make(Arguments... arguments)
{
    return new (std::nothrow) Node(arguments...);
}

} // namespace

QVStatement* QVLibraryStatementCreate(uint32_t statement_id)
{
    switch (statement_id) {
    case 1:
        return Make<QVAcceptStatement>();
    case 2:
        return Make<QVAddStatement>();
    case 3:
        return Make<QVAnswerStatement>();
    case 4:
        return Make<QVAskStatement>();
    case 5:
        return Make<QVAssertStatement>();
    case 6:
        return Make<QVBeepStatement>();
    case 7:
        return Make<QVBreakStatement>();
    case 8:
        return Make<QVBreakpointStatement>();
    case 9:
        return Make<QVSendStatement>(false);
    case 10:
        return Make<QVCancelStatement>();
    case 11:
        return Make<QVChooseStatement>();
    case 12:
        return Make<QVClickStatement>();
    case 13:
        return Make<QVCloneStatement>();
    case 14:
        return Make<QVCloseStatement>();
    case 15:
        return Make<QVCombineStatement>(true);
    case 16:
        return Make<QVCompactStatement>();
    case 17:
        return Make<QVLocalStatement>(true);
    case 18:
        return Make<QVConvertStatement>();
    case 19:
        return Make<QVCopyStatement>();
    case 20:
        return Make<QVCreateStatement>();
    case 21:
        return Make<QVCropStatement>();
    case 22:
        return Make<QVCutStatement>();
    case 23:
        return Make<QVDoStatement>(true);
    case 24:
        return Make<QVEncryptStatement>(true);
    case 25:
        return Make<QVDefineStatement>(true);
    case 26:
        return Make<QVDeleteStatement>();
    case 27:
        return Make<QVArraySetStatement>(5u);
    case 28:
        return Make<QVEnableStatement>("disable", kPropertyDisabled, true);
    case 29:
        return Make<QVDispatchStatement>();
    case 30:
        return Make<QVDivideStatement>();
    case 31:
        return Make<QVDoStatement>(false);
    case 32:
        return Make<QVDoMenuStatement>();
    case 33:
        return Make<QVDragStatement>();
    case 34:
        return Make<QVTopLevelStatement>("drawer", 13u);
    case 36:
        return Make<QVEditStatement>();
    case 37:
        return Make<QVEnableStatement>("enable", kPropertyDisabled, false);
    case 38:
        return Make<QVEncryptStatement>(false);
    case 39:
        return Make<QVExitStatement>();
    case 40:
        return Make<QVExportStatement>();
    case 41:
        return Make<QVFilterStatement>();
    case 42:
        return Make<QVFindStatement>();
    case 43:
        return Make<QVFlipStatement>();
    case 44:
        return Make<QVFocusStatement>();
    case 45:
        return Make<QVGetStatement>();
    case 46:
        return Make<QVGlobalStatement>();
    case 47:
        return Make<QVGoStatement>();
    case 48:
        return Make<QVGrabStatement>();
    case 49:
        return Make<QVGroupStatement>();
    case 50:
        return Make<QVHideStatement>();
    case 51:
        return Make<QVEnableStatement>("hilite", kPropertyHilite, true);
    case 52:
        return Make<QVIfStatement>();
    case 53:
        return Make<QVImportStatement>();
    case 54:
        return Make<QVIncludeStatement>(false);
    case 55:
        return Make<QVInsertStatement>();
    case 56:
        return Make<QVInternalStatement>();
    case 57:
        return Make<QVArraySetStatement>(3u);
    case 58:
        return Make<QVKillStatement>();
    case 59:
        return Make<QVLaunchStatement>();
    case 60:
        return Make<QVStartStatement>(8u);
    case 61:
        return Make<QVLocalStatement>(false);
    case 62:
        return Make<QVLoadStatement>();
    case 63:
        return Make<QVLockStatement>();
    case 64:
        return Make<QVMarkStatement>(true);
    case 65:
        return Make<QVTopLevelStatement>("modal", 5u);
    case 66:
        return Make<QVTopLevelStatement>("modeless", 3u);
    case 67:
        return Make<QVMoveStatement>();
    case 68:
        return Make<QVMultiplyStatement>();
    case 69:
        return Make<QVNextStatement>();
    case 70:
        return Make<QVOpenStatement>();
    case 71:
        return Make<QVTopLevelStatement>("option", 9u);
    case 72:
        return Make<QVTopLevelStatement>("palette", 4u);
    case 73:
        return Make<QVPassStatement>();
    case 74:
        return Make<QVPasteStatement>();
    case 75:
        return Make<QVPlaceStatement>();
    case 76:
        return Make<QVPlayStatement>(false);
    case 77:
        return Make<QVPopStatement>();
    case 78:
        return Make<QVTopLevelStatement>("popup", 8u);
    case 79:
        return Make<QVPostStatement>();
    case 80:
        return Make<QVPlayStatement>(true);
    case 81:
        return Make<QVPrintStatement>();
    case 82:
        return Make<QVTopLevelStatement>("pulldown", 7u);
    case 83:
        return Make<QVPushStatement>();
    case 84:
        return Make<QVPutStatement>();
    case 85:
        return Make<QVQuitStatement>();
    case 86:
        return Make<QVReadStatement>();
    case 87:
        return Make<QVRecordStatement>();
    case 88:
        return Make<QVRedoStatement>();
    case 89:
        return Make<QVRelayerStatement>();
    case 91:
        return Make<QVRemoveStatement>();
    case 92:
        return Make<QVRenameStatement>();
    case 93:
        return Make<QVRepeatStatement>();
    case 94:
        return Make<QVReplaceStatement>();
    case 95:
        return Make<QVReplyStatement>();
    case 96:
        return Make<QVRequestStatement>();
    case 97:
        return Make<QVIncludeStatement>(true);
    case 98:
        return Make<QVResetStatement>();
    case 99:
        return Make<QVResolveStatement>();
    case 100:
        return Make<QVReturnStatement>();
    case 101:
        return Make<QVRevertStatement>();
    case 103:
        return Make<QVRotateStatement>();
    case 104:
        return Make<QVSaveStatement>();
    case 105:
        return Make<QVHandlerWordStatement>();
    case 106:
        return Make<QVSecureStatement>();
    case 107:
        return Make<QVSeekStatement>();
    case 108:
        return Make<QVSelectStatement>();
    case 109:
        return Make<QVSendStatement>(true);
    case 110:
        return Make<QVSetStatement>();
    case 111:
        return Make<QVTopLevelStatement>("sheet", 6u);
    case 112:
        return Make<QVShowStatement>();
    case 113:
        return Make<QVSortStatement>();
    case 114:
        return Make<QVCombineStatement>(false);
    case 115:
        return Make<QVStartStatement>(0u);
    case 116:
        return Make<QVStopStatement>();
    case 117:
        return Make<QVSubtractStatement>();
    case 118:
        return Make<QVArraySetStatement>(6u);
    case 119:
        return Make<QVSwitchStatement>();
    case 120:
        return Make<QVThrowStatement>();
    case 121:
        return Make<QVTopLevelStatement>("toplevel", 1u);
    case 123:
        return Make<QVTryStatement>();
    case 124:
        return Make<QVTypeStatement>();
    case 125:
        return Make<QVDefineStatement>(false);
    case 126:
        return Make<QVUndoStatement>();
    case 127:
        return Make<QVUngroupStatement>();
    case 128:
        return Make<QVEnableStatement>("unhilite", kPropertyHilite, false);
    case 129:
        return Make<QVArraySetStatement>(1u);
    case 130:
        return Make<QVUnloadStatement>();
    case 131:
        return Make<QVUnlockStatement>();
    case 132:
        return Make<QVMarkStatement>(false);
    case 133:
        return Make<QVVisualStatement>();
    case 134:
        return Make<QVWaitStatement>();
    case 135:
        return Make<QVWriteStatement>();
    default:
        break;
    }
    // 35 (the server-script text, which the handler parser makes itself), 90,
    // 102, 122 and anything beyond 135: the mode hook first, then a plain
    // statement.
    if (QVStatement* statement = QVModeNewStatement(statement_id)) return statement;
    return new (std::nothrow) QVStatement;
}
