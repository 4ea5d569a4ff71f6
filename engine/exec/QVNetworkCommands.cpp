// The network commands: each finds the socket by name in the open-socket
// table, checks what the script may do, and hands the work to the
// platform's socket layer; the URL commands send their messages to the
// script that runs them.

#include "QVNetworkCommands.h"

#include "QVSecurityServices.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVOpenItemTables.h"
#include "QVParameter.h"
#include "QVSocketServices.h"
#include "QVSystemServices.h"
#include "QVVariable.h"

#include "QVAutoValue.h"

#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <string.h>

namespace {

// The socket of that name that scripts still see as open, or null.
QVSocket* FindOpen(QVNameRef name)
{
    uint32_t index = 0;
    // The lookup also matches sockets marked closing, because those stay in the table until a
    // sweep drops them. Finding an index is therefore not enough, and the closing flag has to be
    // tested as well.
    if (!QVOpenSocketFind(name, index)) return nullptr;
    QVSocket* socket = QVOpenSockets.sockets[index];
    return socket->closing ? nullptr : socket;
}

// Sets the result only on failure, so a caller that gets null can return at once with the script
// already told why. On success the result is left as it was.
QVSocket* FindOrSay(QVExecContext& context, QVNameRef name)
{
    QVSocket* socket = FindOpen(name);
    if (socket == nullptr) context.SetResultToCString("socket is not open");
    return socket;
}

// Takes over the socket. On success the open-socket table holds it; on failure it is deleted here,
// so the caller must not touch the pointer after a false return.
bool Add(QVExecContext& context, QVSocket* socket)
{
    if (QVOpenSocketAdd(socket)) return true;
    delete socket;
    context.SetResultToCString("Out of memory");
    return false;
}

// True when a handler took the URL message.
bool SendUrlMessage(QVExecContext& context, const char* name, QVParameter* parameters)
{
    QVExecStatus status = QVNetworkSendUrlMessage(context, name, parameters);
    // A handler that ran and failed counts as having taken the message: only "not handled" and
    // "pass" give false. The error itself has already been put in the context by
    // QVNetworkSendUrlMessage.
    return status != kQVExecStatusNotHandled && status != kQVExecStatusPass;
}

// True when the text starts with the scheme (caselessly) and something
// follows it.
bool HasSchemeAndMore(QVStringRef text, const char* scheme)
{
    uint32_t length = uint32_t(strlen(scheme));
    // Equal length is refused too, so "file:" alone does not match while "file:a" does. This also
    // keeps the loop below inside the text.
    if (QVStringGetLength(text) <= length) return false;
    for (uint32_t index = 0; index < length; index++) {
        QVChar unit = QVStringGetCharAtIndex(text, index);
        // Only the text is folded, and only for A to Z, so the scheme argument must be given in
        // lower case. "FILE:a" matches "file:", but no text could match a scheme passed as
        // "FILE:".
        if (unit >= 'A' && unit <= 'Z') unit = QVChar(unit - 'A' + 'a');
        if (unit != QVChar(scheme[index])) return false;
    }
    return true;
}

void SayInvalidUrl(QVExecContext& context, QVStringRef url)
{
    QVAutoString words;
    // When the message can't be built, the pending error is dropped and the result stays as it
    // was, so a failed report does not itself become an error.
    if (QVStringFormat(words.Out(), "invalid URL: %@", url))
        context.SetResult(words);
    else
        QVErrorReset();
}

} // namespace

void QVNetworkExecOpenSocket(QVExecContext& context, QVNameRef name, QVNameRef from,
    QVNameRef message, QVNameRef host, QVSocketKind kind, QVSocketVerify verify)
{
    QV_TRY_EXEC(context.EnsureNetworkIsAllowed());
    // Commands find sockets by name, so a name in use is refused before anything is opened. A
    // socket that is already closing does not block its name.
    if (FindOpen(name) != nullptr) {
        context.SetResultToCString("socket is already open");
        return;
    }
    const QVSocketServices& services = QVSocketServicesGet();
    if (services.open == nullptr) {
        context.SetResultToCString("can't create socket");
        return;
    }
    bool secure = kind == QVSocketKind::Secure;
    // A secure socket needs the security library: without it the open
    // fails now, with the words, not at the first read or write.
    if (secure) {
        const QVSecurityServices& security = QVSecurityServicesGet();
        if (security.initialize == nullptr || !security.initialize()) {
            context.SetResultToCString(kQVSecurityLibraryNotFound);
            return;
        }
    }
    // Any kind but Datagram travels as a stream, and verification is passed on only for a secure
    // socket. Secure with verify On gives Stream, true, true; Datagram with verify On gives
    // Datagram, false, false.
    QVSocket* socket = services.open(name, from,
        kind == QVSocketKind::Datagram ? QVSocketTransport::Datagram : QVSocketTransport::Stream,
        context.GetObject(), message, secure, secure && verify == QVSocketVerify::On, host);
    // A null socket means the open failed. Nothing is added to the table, and no result is set
    // here.
    if (socket != nullptr) Add(context, socket);
}

void QVNetworkExecCloseSocket(QVExecContext& context, QVNameRef name)
{
    QVSocket* socket = FindOrSay(context, name);
    if (socket == nullptr) return;
    // The socket is neither deleted nor taken out of the table here; the table keeps its pointer.
    if (QVSocketServicesGet().close != nullptr) QVSocketServicesGet().close(*socket);
    context.ClearResult();
}

void QVNetworkExecReadFromSocket(
    QVExecContext& context, QVNameRef name, const QVSocketReadSpec& spec, QVNameRef message)
{
    QVSocket* socket = FindOrSay(context, name);
    if (socket == nullptr || QVSocketServicesGet().read == nullptr) return;
    // With a message, a null return leaves "it" untouched. Without one, "it" is always set, so a
    // script never mistakes an older value for what was read.
    QVAutoValue<QVDataRef> data(QVSocketServicesGet().read(context, *socket, spec, message));
    // A read that waits gives "it" what came, empty data when nothing did.
    if (data != nullptr)
        context.SetItToValue(data);
    else if (message == nullptr)
        context.SetItToValue(kQVEmptyData);
}

void QVNetworkExecWriteToSocket(
    QVExecContext& context, QVNameRef name, QVStringRef data, QVNameRef message)
{
    QVSocket* socket = FindOrSay(context, name);
    if (socket == nullptr || QVSocketServicesGet().write == nullptr) return;
    QVSocketServicesGet().write(context, *socket, data, message);
}

void QVNetworkExecAcceptConnectionsOnPort(
    QVExecContext& context, uint16_t port, QVNameRef message, QVSocketKind kind)
{
    // Emptied before the checks, so a refused or failed listen leaves "it" empty. Only a listener
    // that was added to the table puts its name there.
    context.SetItToEmpty();
    QV_TRY_EXEC(context.EnsureNetworkIsAllowed());
    // A secure listener would hand out plain connections as if they were
    // secure: it is refused until the server side of TLS exists.
    if (kind == QVSocketKind::Secure) {
        context.SetResultToCString("secure connections can't be accepted");
        return;
    }
    const QVSocketServices& services = QVSocketServicesGet();
    if (services.accept == nullptr) {
        context.SetResultToCString("can't create socket");
        return;
    }
    QVSocket* socket = services.accept(port, context.GetObject(), message,
        kind == QVSocketKind::Datagram ? QVSocketTransport::Datagram : QVSocketTransport::Stream);
    if (socket == nullptr) return;
    // The name is borrowed from the socket without a retain. It may be used only after Add
    // succeeds, since a failed Add has deleted the socket.
    QVNameRef listener = socket->name;
    if (Add(context, socket)) context.SetItToValue(listener);
}

void QVNetworkExecSecureSocket(
    QVExecContext& context, QVNameRef name, QVSocketVerify verify, QVNameRef host)
{
    QVSocket* socket = FindOrSay(context, name);
    if (socket == nullptr || QVSocketServicesGet().secure == nullptr) return;
    QVSocketServicesGet().secure(*socket, verify == QVSocketVerify::On, host);
}

void QVNetworkEvalAddress(
    QVExecContext&, QVNameRef name, QVSocketEnd end, QVStringRef& r_address)
{
    QVSocket* socket = FindOpen(name);
    if (socket == nullptr) {
        // The failure text is returned as the address itself, not through the result. The caller
        // gets null only if this string can't be created.
        if (!QVStringCreateWithCString("not an open socket", &r_address)) r_address = nullptr;
        return;
    }
    QVStringRef (*address)(QVSocket&, QVSocketEnd) = QVSocketServicesGet().address;
    r_address = address != nullptr ? address(*socket, end) : nullptr;
    // The constant is retained because the caller receives a reference of its own, just as it does
    // for a newly created string.
    if (r_address == nullptr) r_address = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

void QVNetworkEvalHostNameToAddress(
    QVExecContext& context, QVStringRef host, QVNameRef message, QVStringRef& r_addresses)
{
    // Set before the permission check, so that a refusal leaves the caller with null and not an
    // unset pointer.
    r_addresses = nullptr;
    QV_TRY_EXEC(context.EnsureNetworkIsAllowed());
    auto look_up = QVSocketServicesGet().look_up;
    // Success is judged by the return value alone: a look-up that returns true without addresses
    // still clears the result, and the caller gets the empty string.
    if (look_up != nullptr && look_up(host, context.GetObject(), message, r_addresses))
        context.ClearResult();
    else
        context.SetResultToCString("invalid host address");
    if (r_addresses == nullptr)
        r_addresses = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

void QVNetworkEvalHostAddressToName(QVExecContext& context, QVStringRef address, QVStringRef& r_name)
{
    r_name = nullptr;
    QV_TRY_EXEC(context.EnsureNetworkIsAllowed());
    auto address_to_name = QVSocketServicesGet().address_to_name;
    if (address_to_name != nullptr && address_to_name(address, r_name))
        context.ClearResult();
    else
        context.SetResultToCString("invalid host address");
    if (r_name == nullptr) r_name = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

bool QVNetworkGetHostName(QVExecContext&, QVStringRef& r_name)
{
    const QVSocketServices& services = QVSocketServicesGet();
    r_name = nullptr;
    if (services.host_name != nullptr && services.host_name(r_name)) return true;
    // A service that reports failure may still have stored a string. It is released before the
    // pointer is overwritten, or it would leak.
    if (r_name != nullptr) QVValueRelease(r_name);
    return QVStringCreateWithCString("", &r_name);
}

bool QVNetworkGetOpenSockets(QVExecContext&, QVStringRef& r_list)
{
    // The sweep first drops the sockets that have closed.
    QVSystemInterface* system = QVServicesGet();
    if (system != nullptr) QVOpenSocketCheckTimeouts(system->GetCurrentTime());
    QVAutoString list;
    if (!QVStringCreateWithCString("", list.Out())) return false;
    bool first = true;
    for (uint32_t index = 0; index < QVOpenSockets.count; index++) {
        QVSocket* socket = QVOpenSockets.sockets[index];
        // Sockets marked closing can still be in the table after the sweep, or when there was no
        // system interface to run it, and are not listed.
        if (socket->closing) continue;
        QVAutoString appended;
        // The separator goes before each name but the first, so no newline trails. Sockets "a" and
        // "b" give "a", then "a\nb". The text is built in a second string because the current list
        // is an input to the format.
        if (!QVStringFormat(appended.Out(), first ? "%@%@" : "%@\n%@", static_cast<QVStringRef>(list),
                QVNameGetString(socket->name)))
            return false;
        list = std::move(appended);
        first = false;
    }
    r_list = list.Take();
    return true;
}

void QVNetworkExecLoadUrl(QVExecContext& context, QVStringRef url, QVNameRef message)
{
    QVParameter first;
    QVParameter second;
    first.SetValue(url);
    if (message != nullptr) {
        second.SetValue(message);
        // The second parameter is linked only when there is a message, so otherwise the handler
        // sees a single parameter.
        first.SetNext(&second);
    }
    // Nobody took "loadURL": the platform's own loading does nothing here.
    SendUrlMessage(context, "loadURL", &first);
    // Locals are destroyed in reverse order, so second goes before first. Unlinking keeps first
    // from pointing at a destroyed parameter.
    first.SetNext(nullptr);
}

void QVNetworkExecUnloadUrl(QVExecContext& context, QVStringRef url)
{
    QVParameter parameter;
    parameter.SetValue(url);
    // Nobody took "unloadURL": the platform's own unloading does nothing.
    SendUrlMessage(context, "unloadURL", &parameter);
}

void QVNetworkExecPostToUrl(QVExecContext& context, QVValueRef data, QVStringRef url)
{
    bool (*is_url)(QVStringRef) = QVRuntimeServicesGet().url_is_url;
    if (is_url == nullptr || !is_url(url)) {
        SayInvalidUrl(context, url);
        return;
    }
    QVParameter first;
    QVParameter second;
    first.SetValue(data);
    second.SetValue(url);
    first.SetNext(&second);
    // The handler leaves the response in the URL result; nobody taking
    // "postURL" leaves nothing, for the platform's own post does nothing.
    QVVariable* response = QVGlobalVariableFind(QVNAME("QVurlresult"));
    // Cleared before sending, so that a response left by an earlier post can't be taken for the
    // answer to this one.
    if (response != nullptr) response->Clear();
    SendUrlMessage(context, "postURL", &first);
    first.SetNext(nullptr);
    // Looked up again because the handler may have created the variable while it ran, when the
    // first look-up found none.
    response = QVGlobalVariableFind(QVNAME("QVurlresult"));
    QVValueRef value = response != nullptr ? response->GetValueRef() : nullptr;
    if (value != nullptr)
        context.SetItToValue(value);
    else
        context.SetItToEmpty();
}

void QVNetworkExecDeleteUrl(QVExecContext& context, QVStringRef url)
{
    static const char* const kFileSchemes[] = { "file:", "binfile:" };
    for (const char* scheme : kFileSchemes) {
        if (!HasSchemeAndMore(url, scheme)) continue;
        // Disk permission is asked for only once a file scheme has matched; other URLs never reach
        // this check.
        QV_TRY_EXEC(context.EnsureDiskAccessIsAllowed());
        QVAutoString path;
        uint32_t length = uint32_t(strlen(scheme));
        // The path is all that follows the scheme. For "file:/tmp/a" the length is 5 of 11
        // characters, so the range starts at 5, runs for 6 and gives "/tmp/a".
        if (!QVStringCopySubstring(
                url, QVRangeMake(length, QVStringGetLength(url) - length), path.Out())) {
            context.ThrowOutOfMemory();
            return;
        }
        if (QVServicesDeleteFile(path))
            context.ClearResult();
        else
            context.SetResultToCString("can't delete that file");
        return;
    }
    // The resource fork a "resfile:" URL names does not exist here.
    if (HasSchemeAndMore(url, "resfile:")) {
        context.SetResultToCString("not supported");
        return;
    }
    // A bare "file:" or "resfile:" also arrives here, since the scheme tests above need something
    // after the colon.
    bool (*is_url)(QVStringRef) = QVRuntimeServicesGet().url_is_url;
    if (is_url == nullptr || !is_url(url)) {
        SayInvalidUrl(context, url);
        return;
    }
    QVParameter parameter;
    parameter.SetValue(url);
    // Nobody took "deleteURL": the platform's own deletion does nothing.
    SendUrlMessage(context, "deleteURL", &parameter);
}

QVExecStatus QVNetworkSendUrlMessage(
    QVExecContext& context, const char* name, QVParameter* parameters)
{
    QVObject* target = context.GetObject();
    if (target == nullptr) return kQVExecStatusNotHandled;
    // The lock is lifted for the send and put back right after it, whatever the status, so the
    // caller's setting survives. A return added between these steps would leave messages unlocked.
    uint8_t saved_lock = g_messageLock;
    g_messageLock = 0;
    QVExecStatus status = target->Message(QVNAME(name), parameters, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
    g_messageLock = saved_lock;
    // The error is recorded in the context because the URL commands above don't look at the status
    // they get back.
    if (status == kQVExecStatusError) context.SetStatus(kQVExecStatusError);
    return status;
}
