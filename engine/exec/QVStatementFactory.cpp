// The statement factory: the node of each statement id of the statement
// keyword table, as a table of creators sorted by id. The checks below prove
// at compile time that every statement word and declaration word has its
// creator and that no id has two.

#include "QVBuiltinLibrary.h"

#include "QVDialogStatements.h"
#include "QVFileStatements.h"
#include "QVFileSystemStatements.h"
#include "QVFilterStatement.h"
#include "QVImportExportStatements.h"
#include "QVInstallerCommands.h"
#include "QVNetworkStatements.h"
#include "QVPrintStatement.h"
#include "QVPlayStatement.h"
#include "QVRecordStatement.h"
#include "QVReplaceStatement.h"
#include "QVVisibilityStatements.h"
#include "QVVisualStatement.h"

#include "QVNodeKeywords.h"
#include "QVObjectStatements.h"
#include "QVRelayer.h"
#include "QVStatementClasses.h"
#include "QVWaitStatement.h"
#include "QVEnvironmentStatements.h"
#include "QVInterfaceInput.h"
#include "QVMenuCommands.h"

#include "QVModeHooks.h"

#include <array>
#include <iterator>
#include <new>

namespace {

using Creator = QVStatement* (*)();

struct StatementCreator {
    QVStatementId id;
    Creator create;
};

// A node whose constructor takes the settings that its id fixes.
template<typename Node, auto... settings> QVStatement* Make()
{
    return new (std::nothrow) Node(settings...);
}

// The same for settings that cannot be template arguments (keyword texts).
template<typename Node, typename... Arguments> QVStatement* MakeWith(Arguments... arguments)
{
    return new (std::nothrow) Node(arguments...);
}

// An id without a node of its own: the mode hook first, then a plain
// statement.
QVStatement* MakeFromModeHook(uint32_t statement_id)
{
    if (QVStatement* statement = QVModeNewStatement(statement_id)) return statement;
    return new (std::nothrow) QVStatement;
}

template<uint32_t statement_id> QVStatement* MakeFromModeHook()
{
    return MakeFromModeHook(statement_id);
}

// Sorted by id. The handler parser makes the server-script text for a token
// of its own; through the factory it goes to the mode hook, as an id without
// a word does.
constexpr StatementCreator kCreators[] = {
    { kQVStatementAccept, Make<QVAcceptStatement> },
    { kQVStatementAdd, Make<QVAddStatement> },
    { kQVStatementAnswer, Make<QVAnswerStatement> },
    { kQVStatementAsk, Make<QVAskStatement> },
    { kQVStatementAssert, Make<QVAssertStatement> },
    { kQVStatementBeep, Make<QVBeepStatement> },
    { kQVStatementBreak, Make<QVBreakStatement> },
    { kQVStatementBreakpoint, Make<QVBreakpointStatement> },
    { kQVStatementCall, Make<QVSendStatement, false> },
    { kQVStatementCancel, Make<QVCancelStatement> },
    { kQVStatementChoose, Make<QVChooseStatement> },
    { kQVStatementClick, Make<QVClickStatement> },
    { kQVStatementClone, Make<QVCloneStatement> },
    { kQVStatementClose, Make<QVCloseStatement> },
    { kQVStatementCombine, Make<QVCombineStatement, true> },
    { kQVStatementCompact, Make<QVCompactStatement> },
    { kQVStatementConstant, Make<QVLocalStatement, true> },
    { kQVStatementConvert, Make<QVConvertStatement> },
    { kQVStatementCopy, Make<QVCopyStatement> },
    { kQVStatementCreate, Make<QVCreateStatement> },
    { kQVStatementCrop, Make<QVCropStatement> },
    { kQVStatementCut, Make<QVCutStatement> },
    { kQVStatementDebugDo, Make<QVDoStatement, true> },
    { kQVStatementDecrypt, Make<QVEncryptStatement, true> },
    { kQVStatementDefine, Make<QVDefineStatement, true> },
    { kQVStatementDelete, Make<QVDeletePathStatement> },
    { kQVStatementDifference, Make<QVArraySetStatement, QVArraySetStatement::kDifference> },
    { kQVStatementDisable,
        [] { return MakeWith<QVEnableStatement>("disable", kQVPropertyDisabled, true); } },
    { kQVStatementDispatch, Make<QVDispatchStatement> },
    { kQVStatementDivide, Make<QVDivideStatement> },
    { kQVStatementDo, Make<QVDoStatement, false> },
    { kQVStatementDoMenu, Make<QVDoMenuStatement> },
    { kQVStatementDrag, Make<QVDragStatement> },
    { kQVStatementDrawer,
        [] { return MakeWith<QVTopLevelStatement>("drawer", QVTopLevelStatement::kDrawer); } },
    { kQVStatementServerText, MakeFromModeHook<kQVStatementServerText> },
    { kQVStatementEdit, Make<QVEditStatement> },
    { kQVStatementEnable,
        [] { return MakeWith<QVEnableStatement>("enable", kQVPropertyDisabled, false); } },
    { kQVStatementEncrypt, Make<QVEncryptStatement, false> },
    { kQVStatementExit, Make<QVExitStatement> },
    { kQVStatementExport, Make<QVExportStatement> },
    { kQVStatementFilter, Make<QVFilterStatement> },
    { kQVStatementFind, Make<QVFindStatement> },
    { kQVStatementFlip, Make<QVFlipStatement> },
    { kQVStatementFocus, Make<QVFocusStatement> },
    { kQVStatementGet, Make<QVGetStatement> },
    { kQVStatementGlobal, Make<QVGlobalStatement> },
    { kQVStatementGo, Make<QVGoStatement> },
    { kQVStatementGrab, Make<QVGrabStatement> },
    { kQVStatementGroup, Make<QVGroupStatement> },
    { kQVStatementHide, Make<QVHideStatement> },
    { kQVStatementHilite,
        [] { return MakeWith<QVEnableStatement>("hilite", kQVPropertyHilite, true); } },
    { kQVStatementIf, Make<QVIfStatement> },
    { kQVStatementImport, Make<QVImportStatement> },
    { kQVStatementInclude, Make<QVIncludeStatement, false> },
    { kQVStatementInsert, Make<QVInsertStatement> },
    { kQVStatementInternal, Make<QVInternalStatement> },
    { kQVStatementIntersect, Make<QVArraySetStatement, QVArraySetStatement::kIntersect> },
    { kQVStatementKill, Make<QVKillStatement> },
    { kQVStatementLaunch, Make<QVLaunchStatement> },
    { kQVStatementLibrary, Make<QVStartStatement, kStartUsing> },
    { kQVStatementLocal, Make<QVLocalStatement, false> },
    { kQVStatementLoad, Make<QVLoadStatement> },
    { kQVStatementLock, Make<QVLockStatement> },
    { kQVStatementMark, Make<QVMarkStatement, true> },
    { kQVStatementModal,
        [] { return MakeWith<QVTopLevelStatement>("modal", QVTopLevelStatement::kModal); } },
    { kQVStatementModeless,
        [] { return MakeWith<QVTopLevelStatement>("modeless", QVTopLevelStatement::kModeless); } },
    { kQVStatementMove, Make<QVMoveStatement> },
    { kQVStatementMultiply, Make<QVMultiplyStatement> },
    { kQVStatementNext, Make<QVNextStatement> },
    { kQVStatementOpen, Make<QVOpenStatement> },
    { kQVStatementOption,
        [] { return MakeWith<QVTopLevelStatement>("option", QVTopLevelStatement::kOption); } },
    { kQVStatementPalette,
        [] { return MakeWith<QVTopLevelStatement>("palette", QVTopLevelStatement::kPalette); } },
    { kQVStatementPass, Make<QVPassStatement> },
    { kQVStatementPaste, Make<QVPasteStatement> },
    { kQVStatementPlace, Make<QVPlaceStatement> },
    { kQVStatementPlay, Make<QVPlayStatement, false> },
    { kQVStatementPop, Make<QVPopStatement> },
    { kQVStatementPopup,
        [] { return MakeWith<QVTopLevelStatement>("popup", QVTopLevelStatement::kPopup); } },
    { kQVStatementPost, Make<QVPostStatement> },
    { kQVStatementPrepare, Make<QVPlayStatement, true> },
    { kQVStatementPrint, Make<QVPrintStatement> },
    { kQVStatementPulldown,
        [] { return MakeWith<QVTopLevelStatement>("pulldown", QVTopLevelStatement::kPulldown); } },
    { kQVStatementPush, Make<QVPushStatement> },
    { kQVStatementPut, Make<QVPutStatement> },
    { kQVStatementQuit, Make<QVQuitStatement> },
    { kQVStatementRead, Make<QVReadStatement> },
    { kQVStatementRecord, Make<QVRecordStatement> },
    { kQVStatementRedo, Make<QVRedoStatement> },
    { kQVStatementRelayer, Make<QVRelayerStatement> },
    { kQVStatementRemove, Make<QVRemoveStatement> },
    { kQVStatementRename, Make<QVRenameStatement> },
    { kQVStatementRepeat, Make<QVRepeatStatement> },
    { kQVStatementReplace, Make<QVReplaceStatement> },
    { kQVStatementReply, Make<QVReplyStatement> },
    { kQVStatementRequest, Make<QVRequestStatement> },
    { kQVStatementRequire, Make<QVIncludeStatement, true> },
    { kQVStatementReset, Make<QVResetStatement> },
    { kQVStatementResolve, Make<QVResolveStatement> },
    { kQVStatementReturn, Make<QVReturnStatement> },
    { kQVStatementRevert, Make<QVRevertStatement> },
    { kQVStatementRotate, Make<QVRotateStatement> },
    { kQVStatementSave, Make<QVSaveStatement> },
    { kQVStatementHandlerWord, Make<QVHandlerWordStatement> },
    { kQVStatementSecure, Make<QVSecureStatement> },
    { kQVStatementSeek, Make<QVSeekStatement> },
    { kQVStatementSelect, Make<QVSelectStatement> },
    { kQVStatementSend, Make<QVSendStatement, true> },
    { kQVStatementSet, Make<QVSetStatement> },
    { kQVStatementSheet,
        [] { return MakeWith<QVTopLevelStatement>("sheet", QVTopLevelStatement::kSheet); } },
    { kQVStatementShow, Make<QVShowStatement> },
    { kQVStatementSort, Make<QVSortStatement> },
    { kQVStatementSplit, Make<QVCombineStatement, false> },
    { kQVStatementStart, Make<QVStartStatement, 0u> }, // the target its parse reads
    { kQVStatementStop, Make<QVStopStatement> },
    { kQVStatementSubtract, Make<QVSubtractStatement> },
    { kQVStatementSymmetric, Make<QVArraySetStatement, QVArraySetStatement::kSymmetric> },
    { kQVStatementSwitch, Make<QVSwitchStatement> },
    { kQVStatementThrow, Make<QVThrowStatement> },
    { kQVStatementTopLevel,
        [] { return MakeWith<QVTopLevelStatement>("toplevel", QVTopLevelStatement::kTopLevel); } },
    { kQVStatementTry, Make<QVTryStatement> },
    { kQVStatementType, Make<QVTypeStatement> },
    { kQVStatementUndefine, Make<QVDefineStatement, false> },
    { kQVStatementUndo, Make<QVUndoStatement> },
    { kQVStatementUngroup, Make<QVUngroupStatement> },
    { kQVStatementUnhilite,
        [] { return MakeWith<QVEnableStatement>("unhilite", kQVPropertyHilite, false); } },
    { kQVStatementUnion, Make<QVArraySetStatement, QVArraySetStatement::kUnion> },
    { kQVStatementUnload, Make<QVUnloadStatement> },
    { kQVStatementUnlock, Make<QVUnlockStatement> },
    { kQVStatementUnmark, Make<QVMarkStatement, false> },
    { kQVStatementVisual, Make<QVVisualStatement> },
    { kQVStatementWait, Make<QVWaitStatement> },
    { kQVStatementWrite, Make<QVWriteStatement> },
};

constexpr bool IsSortedById()
{
    for (size_t index = 1; index < std::size(kCreators); index++) {
        if (kCreators[index - 1].id >= kCreators[index].id) return false;
    }
    return std::size(kCreators) > 0 && kCreators[std::size(kCreators) - 1].id <= kQVStatementLast;
}
static_assert(IsSortedById(), "one creator for each statement id, in order");

constexpr bool HasCreator(uint32_t statement_id)
{
    for (const StatementCreator& creator : kCreators) {
        if (creator.id == statement_id) return true; // every entry has its creator
    }
    return false;
}

// Every word whose id is a statement id: the statement words of the statement
// table and the declaration words of the handler table.
template<size_t count>
constexpr bool EveryWordHasCreator(const QVKeywordEntry (&words)[count], uint32_t statement_type)
{
    for (const QVKeywordEntry& word : words) {
        if (word.type == statement_type && !HasCreator(word.id)) return false;
    }
    return true;
}
static_assert(EveryWordHasCreator(QVStatementWords, kQVStatementTypeStatement),
    "a statement word without a creator");
static_assert(EveryWordHasCreator(QVHandlerWords, kQVHandlerTypeDeclaration),
    "a declaration word without a creator");

constexpr bool HasWord(uint32_t statement_id)
{
    for (const QVKeywordEntry& word : QVStatementWords) {
        if (word.type == kQVStatementTypeStatement && word.id == statement_id) return true;
    }
    for (const QVKeywordEntry& word : QVHandlerWords) {
        if (word.type == kQVHandlerTypeDeclaration && word.id == statement_id) return true;
    }
    return false;
}

// Every creator but the server-script text's is that of a word, so a creator
// under a mistyped id does not go unnoticed.
constexpr bool EveryCreatorHasWord()
{
    for (const StatementCreator& creator : kCreators) {
        if (creator.id != kQVStatementServerText && !HasWord(creator.id)) return false;
    }
    return true;
}
static_assert(EveryCreatorHasWord(), "a statement creator without a word");

// The creators by id, for a lookup in one step.
constexpr std::array<Creator, kQVStatementLast + 1> kCreatorsById = [] {
    std::array<Creator, kQVStatementLast + 1> creators {};
    for (const StatementCreator& creator : kCreators)
        creators[creator.id] = creator.create;
    return creators;
}();

} // namespace

QVStatement* QVLibraryStatementCreate(uint32_t statement_id)
{
    if (statement_id < kCreatorsById.size() && kCreatorsById[statement_id] != nullptr)
        return kCreatorsById[statement_id]();
    // 90, 102, 122 and anything beyond the last id: the mode hook first, then
    // a plain statement.
    return MakeFromModeHook(statement_id);
}
