// The engine's clipboard: typed operations over a raw clipboard (text,
// styled text, RTF, HTML, images, file lists and engine objects), batched
// under a lock count so that the platform is read once at the start of a
// batch and written once at its end, and a private data value that lives
// only while the engine owns the clipboard.
//
// Three exist from start-up to shutdown: the system clipboard, the
// selection clipboard and the drag board (QVClipboardsInitialize). The
// private representations carry object pickles: the objects copied (legacy
// copies on) and the styled-text carrier.
//
// Styled text converts through the text layer (QVClipboardTextConverters);
// until it fills the table, styled text travels only as its pickle.
#pragma once

#include "QVBase.h"
#include "QVObjectHandle.h"
#include "QVRawClipboard.h"

#include <stdint.h>

class QVClipboard;
class QVListNode;
class QVObject;

// The three clipboards, made by QVClipboardsInitialize (null before).
extern QVClipboard* g_systemClipboard;
extern QVClipboard* g_selectionClipboard;
extern QVClipboard* g_dragBoard;

bool QVClipboardsInitialize();
// Makes whichever of the three is missing (for a program that uses the
// clipboard without the engine's start-up); false when one cannot be made.
bool QVClipboardsEnsure();
// Flushes the three (only the system clipboard's flush keeps anything) and
// frees them.
void QVClipboardsFinalize();

// The text layer's conversions between a styled-text pickle and the other
// forms; an unfilled entry converts to nothing.
struct QVClipboardTextConverters {
    bool (*pickle_to_text)(QVDataRef pickle, QVStringRef& r_text);
    bool (*pickle_to_rtf)(QVDataRef pickle, QVDataRef& r_rtf);
    bool (*pickle_to_html)(QVDataRef pickle, QVStringRef& r_html);
    bool (*pickle_to_array)(QVDataRef pickle, QVArrayRef& r_array);
    bool (*text_to_pickle)(QVStringRef text, QVDataRef& r_pickle);
    bool (*rtf_to_pickle)(QVDataRef rtf, QVDataRef& r_pickle);
    bool (*html_to_pickle)(QVStringRef html, QVDataRef& r_pickle);
    bool (*array_to_pickle)(QVArrayRef array, QVDataRef& r_pickle);
};
QVClipboardTextConverters& QVClipboardTextConvertersGet();

// What copying and pasting objects ask of the runtime, which holds the
// pickles and the dispatcher; filled at its install, and until then nothing
// is pickled or pasted.
struct QVClipboardObjectServices {
    // One objects pickle (with legacy copies) of the objects, each with the
    // card it is seen through; false when a write fails.
    bool (*pickle_objects)(QVObject* const* objects, const uint32_t* parts, uint32_t count, QVDataRef& r_pickle);
    // The new, unattached objects of a pickle as a ring, or null.
    QVListNode* (*unpickle)(QVDataRef pickle, QVObject* destination);
    // The dispatcher's paste of the system clipboard; the last object pasted
    // (null for text or an image pasted into the focused control).
    bool (*paste)(QVObject*& r_object, bool forced);
    // A ring of paragraphs (taken over) as a styled-text pickle; false when
    // the pickle could not be written.
    bool (*pickle_paragraphs)(QVListNode* paragraphs, QVDataRef& r_pickle);
    // The clipboard's text, styled where it has it so, as new paragraphs
    // of the owner (an object whose text paragraphs can be); null when it
    // holds no text.
    QVListNode* (*copy_paragraphs)(QVClipboard& clipboard, QVObject* owner);
};
QVClipboardObjectServices& QVClipboardObjectServicesGet();

class QVClipboard {
public:
    // Over any raw clipboard, taken over.
    explicit QVClipboard(QVRawClipboard* raw);
    ~QVClipboard();
    QVClipboard(const QVClipboard&) = delete;
    QVClipboard& operator=(const QVClipboard&) = delete;

    static QVClipboard* CreateSystem();
    static QVClipboard* CreateSelection();
    // Starts locked, dirty and empty: the drag handling pulls, pushes, clears
    // and unlocks it itself.
    static QVClipboard* CreateDragboard();

    QVClipboard* Retain();
    void Release();

    // Locking. The first lock drops the private data unless the engine still
    // owns the clipboard (the drag board keeps it) and pulls the platform's
    // contents; the last unlock pushes when something changed.
    enum class Pull : uint8_t { Yes, Skip };
    bool Lock(Pull pull = Pull::Yes);
    bool Unlock();
    bool IsLocked() const { return m_lockCount != 0; }
    void PullUpdates();
    bool PushUpdates(bool force);
    bool FlushData();
    bool IsOwned() const;
    // Drops contents that came from outside (a drag that left the window).
    void ClearExternalData();
    // Drops the private data and the raw contents; pushed at the last unlock.
    void Clear();
    bool IsEmpty() const;
    bool IsDragboard() const { return m_dragboard; }
    QVRawClipboard* GetRawClipboard() const { return m_raw; }

    // The private data lives only while the engine owns the clipboard.
    bool SetPrivateData(QVValueRef value);
    bool HasPrivateData() const { return m_privateData != nullptr; }
    bool CopyPrivateData(QVValueRef& r_value) const;
    void ClearPrivateData();

    // Adding. Each add clears contents that came from outside first and
    // writes into the first item; false when a step fails.
    bool AddText(QVStringRef text);
    bool AddObjects(QVDataRef pickle);
    bool AddStyledText(QVDataRef pickle);
    bool AddStyledTextArray(QVArrayRef array);
    bool AddRtfText(QVDataRef rtf);
    bool AddHtmlText(QVStringRef html);
    bool AddRtf(QVDataRef rtf);
    bool AddHtml(QVStringRef html);
    bool AddPng(QVDataRef data);
    bool AddGif(QVDataRef data);
    bool AddJpeg(QVDataRef data);
    bool AddBmp(QVDataRef bmp);
    bool AddWinMetafile(QVDataRef data);
    bool AddWinEnhMetafile(QVDataRef data);
    // PNG, GIF, JPEG or BMP by the data's signature; false for anything else.
    bool AddImage(QVDataRef data);
    // Paths separated by line feeds.
    bool AddFileList(QVStringRef list);

    // Testing.
    bool HasText();
    bool HasObjects();
    bool HasStyledText();
    bool HasRtf();
    bool HasHtml();
    bool HasPng();
    bool HasGif();
    bool HasJpeg();
    bool HasBmp();
    bool HasWinMetafile();
    bool HasWinEnhMetafile();
    bool HasFileList();
    bool HasImage();
    bool HasAnyStyledText();
    bool HasSupportedData();

    // Fetching: new references; false when absent or not convertible.
    bool CopyRepresentation(QVRawClipboardKnownType type, QVDataRef& r_data);
    bool CopyAsObjects(QVDataRef& r_data);
    bool CopyAsRtf(QVDataRef& r_data);
    bool CopyAsPng(QVDataRef& r_data);
    bool CopyAsGif(QVDataRef& r_data);
    bool CopyAsJpeg(QVDataRef& r_data);
    bool CopyAsWinMetafile(QVDataRef& r_data);
    bool CopyAsWinEnhMetafile(QVDataRef& r_data);
    bool CopyAsBmp(QVDataRef& r_data);
    bool CopyAsImage(QVDataRef& r_data);
    bool CopyAsHtml(QVStringRef& r_html);
    bool CopyAsText(QVStringRef& r_text);
    bool CopyAsFileList(QVStringRef& r_list);
    bool CopyAsStyledText(QVDataRef& r_pickle);
    bool CopyAsStyledTextArray(QVArrayRef& r_array);
    bool CopyAsRtfText(QVDataRef& r_rtf);
    bool CopyAsHtmlText(QVStringRef& r_html);

private:
    // A lock held for one operation.
    class Batch;
    bool HasType(QVRawClipboardKnownType type);
    bool AddData(QVRawClipboardKnownType type, QVDataRef data);
    bool AddTextToItem(QVRawClipboardItem& item, QVStringRef text);
    bool CopyTextOfType(QVRawClipboardKnownType type, QVStringRef& r_text);
    // The first item for writing (made and pushed when there is none); the
    // clipboard is marked dirty.
    QVRawClipboardItem* GetItemForWriting();
    void ClearIfExternal();

    uint32_t m_references { 1 };
    QVRawClipboard* m_raw;
    uint32_t m_lockCount { 0 };
    QVValueRef m_privateData { nullptr };
    bool m_dirty { false };
    bool m_dragboard { false };
};

// The drag settings the drag source and the drop target agree on: the
// action the target accepts ("dragaction": none 0, move 1, copy 2, link 4),
// the actions the source allows (bits: move 1, copy 2, link 4), the id of
// the image shown while dragging (0 for none) and its offset from the
// pointer. A press of the mouse outside a drag resets them.
enum : uint32_t {
    kQVDragActionNone = 0,
    kQVDragActionMove = 1,
    kQVDragActionCopy = 2,
    kQVDragActionLink = 4,
};
struct QVDragSettings {
    uint32_t action { kQVDragActionNone };
    uint32_t allowable { kQVDragActionCopy };
    uint32_t image { 0 };
    int16_t image_offset_x { 0 };
    int16_t image_offset_y { 0 };
};
extern QVDragSettings g_dragSettings;
void QVDragSettingsReset();
// The object that took "dragStart" and so starts the engine's drag.
extern QVObjectHandle g_dragStartObject;

// The headless screen's drag-and-drop loop: no window system runs one, so
// it answers the action a test scripted (none unless one was), kept to the
// allowed actions.
uint32_t QVHeadlessDoDragDrop(uint32_t allowable);
void QVHeadlessDragSetReply(uint32_t action);

// The script's locks of the system clipboard ("lock clipboard"): each counts
// one and locks; an unlock without a lock does nothing. The end of a run
// releases every lock a script left.
void QVClipboardScriptLock();
void QVClipboardScriptUnlock();
uint32_t QVClipboardScriptLockCount();
void QVClipboardReleaseScriptLocks();
