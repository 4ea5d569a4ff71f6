/* The browser library: embedded web browsers that extension code creates
 * and drives. Four kinds of handle (factories, browsers, typed lists and
 * typed dictionaries), each reference counted except the factory, which the
 * library owns. Every function that takes a handle returns false (or null)
 * for a null handle and leaves its outputs untouched on failure. Every
 * exported function is called on the host's main thread; the counts are
 * plain integers. Strings handed out are new copies the caller frees with
 * QVBrowserStringFree. */
#ifndef QV_BROWSER_H
#define QV_BROWSER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares a C interface through which a host sets up a library, obtains a factory and creates
   browsers from it. Control goes in through functions on opaque handles and comes back through
   callbacks, which carry the context pointer registered with them. Script arguments arrive as
   typed lists, and lists and dictionaries can hold one another. Parameters named with a leading p
   are passed in, and those with a leading r point to where a result is written. This macro keeps a
   function exported even when the library is built with hidden visibility by default. */
#define QV_BROWSER_API __attribute__((visibility("default")))

/* The structs are only named here, so callers can hold and pass the pointers but not look inside.
   Each has its own tag, so the compiler catches a list passed where a dictionary is expected. */
typedef struct QVBrowserFactory* QVBrowserFactoryRef;
typedef struct QVBrowser* QVBrowserRef;
typedef struct QVBrowserList* QVBrowserListRef;
typedef struct QVBrowserDictionary* QVBrowserDictionaryRef;

/* A fixed 32-bit integer rather than the enum itself, because C leaves an enum's underlying type
   to the compiler and this one crosses a binary interface. */
typedef int32_t QVBrowserValueType;
/* Each kind but None has a setter and getter on both containers and an append on lists, so a new
   kind needs all five. The numbers are compiled into callers and must keep their meaning. */
enum {
    kQVBrowserValueTypeNone = 0,
    kQVBrowserValueTypeBoolean = 1,
    kQVBrowserValueTypeInteger = 2,
    kQVBrowserValueTypeDouble = 3,
    kQVBrowserValueTypeUTF8String = 4,
    kQVBrowserValueTypeList = 5,
    kQVBrowserValueTypeDictionary = 6,
};

typedef int32_t QVBrowserProperty;
/* Boolean and string properties share one numbering, and both pairs of accessors take the same
   type, so the compiler cannot tell when a property is passed to the wrong pair. */
enum {
    kQVBrowserPropertyVerticalScrollbarEnabled = 0,
    kQVBrowserPropertyHorizontalScrollbarEnabled = 1,
    kQVBrowserPropertyAllowNewWindows = 2,
    kQVBrowserPropertyEnableContextMenu = 3,
    kQVBrowserPropertyUrl = 4,
    kQVBrowserPropertyHtmlText = 5,
    kQVBrowserPropertyUserAgent = 6,
    kQVBrowserPropertyJavaScriptHandlers = 7,
};

typedef int32_t QVBrowserRequestType;
enum {
    kQVBrowserRequestTypeNavigate = 0,
    kQVBrowserRequestTypeDocumentLoad = 1,
};

/* Reported beside the request type as a separate argument, so a handler has to look at both to
   know what happened. */
typedef int32_t QVBrowserRequestState;
enum {
    kQVBrowserRequestStateBegin = 0,
    kQVBrowserRequestStateComplete = 1,
    kQVBrowserRequestStateFailed = 2,
    kQVBrowserRequestStateUnhandled = 3,
};

/* Holds edges, not an origin and a size: left 10 and right 110 make a width of 100. */
typedef struct QVBrowserRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} QVBrowserRect;

/* One pass of the host's event loop; false when the library should stop
 * waiting. */
typedef bool (*QVBrowserWaitFunction)(void);
/* Wakes the host's event loop out of a wait. */
typedef void (*QVBrowserBreakWaitFunction)(void);
/* A navigation or document event; pFrame is true for a sub-frame. */
typedef void (*QVBrowserRequestCallback)(void* pContext, QVBrowserRef pBrowser,
    QVBrowserRequestType pType, QVBrowserRequestState pState, bool pFrame, const char* pUrl,
    const char* pError);
/* A call from page script to a named handler; the name and the list are
 * valid for the call only. */
typedef void (*QVBrowserJavaScriptCallback)(void* pContext, QVBrowserRef pBrowser,
    const char* pHandler, QVBrowserListRef pParams);
/* Takes nothing but its context, so it has to be called with the pointer handed out beside it by
   QVBrowserLibraryGetRunloopCallback. */
typedef void (*QVBrowserRunloopCallback)(void* pContext);

/* Success is the return value and the block comes back through rBlock, so malloc does not fit this
   signature without a wrapper. */
typedef bool (*QVBrowserAllocator)(size_t pSize, void** rBlock);
/* The resized block comes back apart from the old pointer, so a caller can test the result before
   overwriting the pointer it holds. */
typedef bool (*QVBrowserReallocator)(void* pBlock, size_t pSize, void** rBlock);
typedef void (*QVBrowserDeallocator)(void* pBlock);

/* ---- the library -------------------------------------------------------- */

QV_BROWSER_API bool QVBrowserLibraryInitialize(void);
/* Ends the life of the factories, so a pointer from QVBrowserFactoryGet must not be used
   afterwards. */
QV_BROWSER_API void QVBrowserLibraryFinalize(void);
/* The wait function takes no context, so whatever state the host's loop needs must be reachable
   from the function itself. The same goes for the break function. */
QV_BROWSER_API void QVBrowserLibrarySetWaitFunction(QVBrowserWaitFunction pWait);
QV_BROWSER_API void QVBrowserLibrarySetBreakWaitFunction(QVBrowserBreakWaitFunction pBreakWait);
/* Works the other way round from the setters around it: the library supplies the function and the
   host calls it. The two outputs belong together. */
QV_BROWSER_API bool QVBrowserLibraryGetRunloopCallback(
    QVBrowserRunloopCallback* rCallback, void** rContext);
/* A block must be resized and freed by the family that allocated it, so the three functions below
   belong together, and changing them while blocks are live would mix families. */
QV_BROWSER_API void QVBrowserLibrarySetAllocator(QVBrowserAllocator pFunction);
QV_BROWSER_API void QVBrowserLibrarySetReallocator(QVBrowserReallocator pFunction);
QV_BROWSER_API void QVBrowserLibrarySetDeallocator(QVBrowserDeallocator pFunction);
/* Frees a string the library handed out. */
QV_BROWSER_API void QVBrowserStringFree(char* pString);

/* ---- factories and browsers --------------------------------------------- */

/* The factory is borrowed: the library owns it until it is finalised. */
QV_BROWSER_API bool QVBrowserFactoryGet(const char* pFactoryId, QVBrowserFactoryRef* rFactory);
/* The display and parent view are untyped, which keeps window system headers out of this one.
   Unlike the factory, the browser is counted and is given up with QVBrowserRelease. */
QV_BROWSER_API bool QVBrowserFactoryCreateBrowser(
    QVBrowserFactoryRef pFactory, void* pDisplay, void* pParentView, QVBrowserRef* rBrowser);

/* Answers a handle, so a reference can be taken and stored in one expression. Every retain needs
   its own release. */
QV_BROWSER_API QVBrowserRef QVBrowserRetain(QVBrowserRef pBrowser);
QV_BROWSER_API void QVBrowserRelease(QVBrowserRef pBrowser);
/* Returns the pointer itself rather than a success flag, so null is the only sign of failure. */
QV_BROWSER_API void* QVBrowserGetNativeLayer(QVBrowserRef pBrowser);
QV_BROWSER_API bool QVBrowserGetRect(QVBrowserRef pBrowser, QVBrowserRect* rRect);
QV_BROWSER_API bool QVBrowserSetRect(QVBrowserRef pBrowser, const QVBrowserRect* pRect);
QV_BROWSER_API bool QVBrowserGetBoolProperty(
    QVBrowserRef pBrowser, QVBrowserProperty pProperty, bool* rValue);
QV_BROWSER_API bool QVBrowserSetBoolProperty(
    QVBrowserRef pBrowser, QVBrowserProperty pProperty, bool pValue);
/* A string received here is the caller's to free, even when it was read only to be compared. */
QV_BROWSER_API bool QVBrowserGetStringProperty(
    QVBrowserRef pBrowser, QVBrowserProperty pProperty, char** rValue);
QV_BROWSER_API bool QVBrowserSetStringProperty(
    QVBrowserRef pBrowser, QVBrowserProperty pProperty, const char* pValue);
QV_BROWSER_API bool QVBrowserGoBack(QVBrowserRef pBrowser);
QV_BROWSER_API bool QVBrowserGoForward(QVBrowserRef pBrowser);
QV_BROWSER_API bool QVBrowserGoToURL(QVBrowserRef pBrowser, const char* pUrl);
/* The result comes back as text whatever the script produced, not as a typed value, and is freed
   like other strings. */
QV_BROWSER_API bool QVBrowserEvaluateJavaScript(
    QVBrowserRef pBrowser, const char* pScript, char** rResult);
/* The context is handed back as the callback's first argument. There is no hook for disposing of
   it, so the caller has to keep it valid while the callback can still run. */
QV_BROWSER_API bool QVBrowserSetRequestHandler(
    QVBrowserRef pBrowser, QVBrowserRequestCallback pCallback, void* pContext);
/* The registration names no handler: one callback serves them all and tells them apart by its
   pHandler argument. */
QV_BROWSER_API bool QVBrowserSetJavaScriptHandler(
    QVBrowserRef pBrowser, QVBrowserJavaScriptCallback pCallback, void* pContext);

/* ---- typed lists -------------------------------------------------------- */

QV_BROWSER_API bool QVBrowserListCreate(QVBrowserListRef* rList, uint32_t pSize);
QV_BROWSER_API QVBrowserListRef QVBrowserListRetain(QVBrowserListRef pList);
QV_BROWSER_API void QVBrowserListRelease(QVBrowserListRef pList);
QV_BROWSER_API bool QVBrowserListGetSize(QVBrowserListRef pList, uint32_t* rSize);
/* Tells which getter suits an element: a type of 2, for instance, calls for
   QVBrowserListGetInteger. */
QV_BROWSER_API bool QVBrowserListGetType(
    QVBrowserListRef pList, uint32_t pIndex, QVBrowserValueType* rType);
QV_BROWSER_API bool QVBrowserListSetBoolean(QVBrowserListRef pList, uint32_t pIndex, bool pValue);
/* Holds 32 bits with a sign. A value such as 3000000000 is above 2147483647 and has to go in as a
   double. */
QV_BROWSER_API bool QVBrowserListSetInteger(
    QVBrowserListRef pList, uint32_t pIndex, int32_t pValue);
QV_BROWSER_API bool QVBrowserListSetDouble(QVBrowserListRef pList, uint32_t pIndex, double pValue);
QV_BROWSER_API bool QVBrowserListSetUTF8String(
    QVBrowserListRef pList, uint32_t pIndex, const char* pValue);
QV_BROWSER_API bool QVBrowserListSetList(
    QVBrowserListRef pList, uint32_t pIndex, QVBrowserListRef pValue);
QV_BROWSER_API bool QVBrowserListSetDictionary(
    QVBrowserListRef pList, uint32_t pIndex, QVBrowserDictionaryRef pValue);
/* The append functions take no index, so a caller can build a list without tracking its size. */
QV_BROWSER_API bool QVBrowserListAppendBoolean(QVBrowserListRef pList, bool pValue);
QV_BROWSER_API bool QVBrowserListAppendInteger(QVBrowserListRef pList, int32_t pValue);
QV_BROWSER_API bool QVBrowserListAppendDouble(QVBrowserListRef pList, double pValue);
QV_BROWSER_API bool QVBrowserListAppendUTF8String(QVBrowserListRef pList, const char* pValue);
QV_BROWSER_API bool QVBrowserListAppendList(QVBrowserListRef pList, QVBrowserListRef pValue);
QV_BROWSER_API bool QVBrowserListAppendDictionary(
    QVBrowserListRef pList, QVBrowserDictionaryRef pValue);
QV_BROWSER_API bool QVBrowserListGetBoolean(QVBrowserListRef pList, uint32_t pIndex, bool* rValue);
QV_BROWSER_API bool QVBrowserListGetInteger(
    QVBrowserListRef pList, uint32_t pIndex, int32_t* rValue);
QV_BROWSER_API bool QVBrowserListGetDouble(
    QVBrowserListRef pList, uint32_t pIndex, double* rValue);
/* Each successful call yields another copy, so a loop over a list has one string to free per
   element read. */
QV_BROWSER_API bool QVBrowserListGetUTF8String(
    QVBrowserListRef pList, uint32_t pIndex, char** rValue);
QV_BROWSER_API bool QVBrowserListGetList(
    QVBrowserListRef pList, uint32_t pIndex, QVBrowserListRef* rValue);
QV_BROWSER_API bool QVBrowserListGetDictionary(
    QVBrowserListRef pList, uint32_t pIndex, QVBrowserDictionaryRef* rValue);

/* ---- typed dictionaries ------------------------------------------------- */

/* Keys are kept exactly as given, in insertion order; a lookup takes the
 * exact key, or else the first key equal to it ignoring ASCII case. */
QV_BROWSER_API bool QVBrowserDictionaryCreate(
    QVBrowserDictionaryRef* rDictionary, uint32_t pCapacity);
QV_BROWSER_API QVBrowserDictionaryRef QVBrowserDictionaryRetain(
    QVBrowserDictionaryRef pDictionary);
QV_BROWSER_API void QVBrowserDictionaryRelease(QVBrowserDictionaryRef pDictionary);
/* The array and its strings are const, unlike the char pointer from QVBrowserDictionaryGetKey, so
   they are for reading and not for QVBrowserStringFree. */
QV_BROWSER_API bool QVBrowserDictionaryGetKeys(
    QVBrowserDictionaryRef pDictionary, const char* const** rKeys, uint32_t* rCount);
QV_BROWSER_API bool QVBrowserDictionaryGetKeyCount(
    QVBrowserDictionaryRef pDictionary, uint32_t* rCount);
/* Used with QVBrowserDictionaryGetKeyCount to walk indices 0 to count - 1; each key received is
   freed separately. */
QV_BROWSER_API bool QVBrowserDictionaryGetKey(
    QVBrowserDictionaryRef pDictionary, uint32_t pIndex, char** rKey);
/* With "Name" and then "NAME" stored, asking for "NAME" finds the second by exact match, while
   "name" matches neither exactly and finds the first. */
QV_BROWSER_API bool QVBrowserDictionaryGetType(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserValueType* rType);
/* Dictionaries have no append: a value is always stored under a key. */
QV_BROWSER_API bool QVBrowserDictionarySetBoolean(
    QVBrowserDictionaryRef pDictionary, const char* pKey, bool pValue);
QV_BROWSER_API bool QVBrowserDictionarySetInteger(
    QVBrowserDictionaryRef pDictionary, const char* pKey, int32_t pValue);
QV_BROWSER_API bool QVBrowserDictionarySetDouble(
    QVBrowserDictionaryRef pDictionary, const char* pKey, double pValue);
QV_BROWSER_API bool QVBrowserDictionarySetUTF8String(
    QVBrowserDictionaryRef pDictionary, const char* pKey, const char* pValue);
QV_BROWSER_API bool QVBrowserDictionarySetList(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserListRef pValue);
QV_BROWSER_API bool QVBrowserDictionarySetDictionary(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserDictionaryRef pValue);
/* The result flag has to be checked before the value is used, since a failure leaves rValue as it
   was and an uninitialised variable stays so. */
QV_BROWSER_API bool QVBrowserDictionaryGetBoolean(
    QVBrowserDictionaryRef pDictionary, const char* pKey, bool* rValue);
QV_BROWSER_API bool QVBrowserDictionaryGetInteger(
    QVBrowserDictionaryRef pDictionary, const char* pKey, int32_t* rValue);
QV_BROWSER_API bool QVBrowserDictionaryGetDouble(
    QVBrowserDictionaryRef pDictionary, const char* pKey, double* rValue);
QV_BROWSER_API bool QVBrowserDictionaryGetUTF8String(
    QVBrowserDictionaryRef pDictionary, const char* pKey, char** rValue);
QV_BROWSER_API bool QVBrowserDictionaryGetList(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserListRef* rValue);
QV_BROWSER_API bool QVBrowserDictionaryGetDictionary(
    QVBrowserDictionaryRef pDictionary, const char* pKey, QVBrowserDictionaryRef* rValue);

#ifdef __cplusplus
}
#endif

#endif
