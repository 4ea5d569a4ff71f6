// Thread messages, threads of other processes and handles passed between
// processes. Each process that has a message queue serves a message port: a
// Unix sequenced-packet socket named by its process id in a private folder
// of the user's. A sender connects, sends one request (a thread message, or
// a descriptor with SCM_RIGHTS for DuplicateHandle) and reads one reply. The
// port's thread checks every peer's credentials (SO_PEERCRED) before it
// uses a request: only this user's processes that this one holds a handle
// of are heard.

#include "Win32Desktop.h"
#include "Win32Internal.h"
#include "windows.h"
#include "winuser.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace win32 {

namespace {

constexpr uint32_t kPortMagic = 0x51565054;
// How long a sender waits for the port's answer, and the port for a
// connected peer's request, so that neither side hangs on the other.
constexpr int kPortTimeoutSeconds = 5;
// A wait looks at the processes and threads it waits for this often, and
// as often at the display and at timed input lines still to come.
constexpr int kWaitSliceMilliseconds = 10;
// With none of those, whatever a wait is for wakes its queue (posts, sends,
// input, timers set, windows invalidated), so it sleeps up to its next
// timer; this bounds the sleep all the same.
constexpr int kIdleSliceMilliseconds = 1000;

enum class RequestKind : uint32_t { Post = 1, File = 2, Process = 3 };

struct Request {
    uint32_t magic;
    RequestKind kind;
    uint32_t thread_id;
    uint32_t message;
    uint64_t wparam;
    uint64_t lparam;
    int32_t pid; // the process a handed-over pidfd is of
    uint32_t reserved;
};

struct Reply {
    uint32_t status; // ERROR_SUCCESS or the error the sender sets
    uint32_t reserved;
    uint64_t handle; // the handle made in the receiving process
};

struct Queue {
    std::deque<MSG> messages;
    int event = -1; // signalled at each arrival
    uint64_t arrivals = 0;
    uint64_t seen = 0; // arrivals when the queue was last looked at
};

struct Port {
    std::mutex lock;
    std::map<int, Queue*> queues; // by thread id
    std::map<int, int> peers; // process id, live handles that trust it
    std::string path;
    int listener = -1;
    pid_t owner = 0; // the process that made the port
    bool tried = false;
};

// Never destroyed: the port's thread may still run while the process exits.
Port& ThePort()
{
    static Port* port = new Port;
    return *port;
}

// The calling thread's id, asked of the kernel once a thread: every message
// call asks for it, several times a message. A forked child's only thread
// has a new id, so the fork clears the copy it inherits.
thread_local int t_threadId = 0;

// The calling thread's queue once found or made: each wake asks for it
// several times, and only the thread's own end removes it. The fork clears
// it with the id, as the child's queue is its own.
thread_local Queue* t_queue = nullptr;

void ForgetThreadId()
{
    t_threadId = 0;
    t_queue = nullptr;
}

int CurrentThreadId()
{
    if (t_threadId == 0) {
        static std::once_flag once;
        std::call_once(once, [] { pthread_atfork(nullptr, nullptr, ForgetThreadId); });
        t_threadId = int(gettid());
    }
    return t_threadId;
}

// The folder of the ports: private to the user, or refused.
bool PortFolder(std::string& r_folder)
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime != nullptr && *runtime == '/'
        ? std::string(runtime) + "/qv-win32-ports"
        : "/tmp/qv-win32-ports-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != getuid() || (status.st_mode & 0077) != 0)
        return false;
    r_folder = folder;
    return true;
}

bool PortAddress(int pid, sockaddr_un& r_address)
{
    std::string folder;
    if (!PortFolder(folder)) return false;
    std::string path = folder + "/" + std::to_string(pid);
    if (path.size() >= sizeof r_address.sun_path) return false;
    memset(&r_address, 0, sizeof r_address);
    r_address.sun_family = AF_UNIX;
    memcpy(r_address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerCredentials(int socket, ucred& r_credentials)
{
    socklen_t size = sizeof r_credentials;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &r_credentials, &size) == 0
        && size == sizeof r_credentials;
}

void SetTimeouts(int socket)
{
    struct timeval limit = { kPortTimeoutSeconds, 0 };
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool IsHeard(const ucred& peer)
{
    if (peer.uid != getuid()) return false;
    if (peer.pid == getpid()) return true;
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    auto found = port.peers.find(peer.pid);
    return found != port.peers.end() && found->second > 0;
}

// Wakes the queue's thread from its wait. A thread that queues for itself
// is not waiting: its wait sees the arrival before it sleeps.
void Signal(int thread_id, Queue& queue)
{
    if (thread_id == CurrentThreadId()) return;
    uint64_t one = 1;
    ssize_t written = write(queue.event, &one, sizeof one);
    (void)written; // a full counter is still signalled
}

DWORD Deliver(int thread_id, UINT message, WPARAM wparam, LPARAM lparam)
{
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    auto found = port.queues.find(thread_id);
    if (found == port.queues.end()) return ERROR_INVALID_THREAD_ID;
    MSG entry = {};
    entry.message = message;
    entry.wParam = wparam;
    entry.lParam = lparam;
    entry.time = DWORD(time(nullptr));
    found->second->messages.push_back(entry);
    found->second->arrivals++;
    Signal(thread_id, *found->second);
    return ERROR_SUCCESS;
}

// One request of a peer: the reply, and whether a received descriptor was
// taken over.
Reply Answer(const Request& request, int descriptor, bool& r_taken)
{
    Reply reply = {};
    r_taken = false;
    switch (request.kind) {
    case RequestKind::Post: {
        // The message is queued after the answer has gone (Serve): the
        // receiving thread may end the process as soon as it has it.
        Port& port = ThePort();
        std::lock_guard<std::mutex> hold(port.lock);
        reply.status = port.queues.count(int(request.thread_id)) != 0 ? ERROR_SUCCESS
                                                                      : ERROR_INVALID_THREAD_ID;
        break;
    }
    case RequestKind::File:
    case RequestKind::Process: {
        if (descriptor < 0) {
            reply.status = ERROR_INVALID_HANDLE;
            break;
        }
        HANDLE handle = request.kind == RequestKind::File
            ? NewFileHandle(descriptor)
            : NewAdoptedProcess(request.pid, descriptor);
        if (handle == nullptr) {
            reply.status = ERROR_NOT_ENOUGH_MEMORY;
            break;
        }
        r_taken = true;
        reply.handle = uint64_t(reinterpret_cast<uintptr_t>(handle));
        break;
    }
    default:
        reply.status = ERROR_INVALID_PARAMETER;
        break;
    }
    return reply;
}

void Serve(int connection)
{
    SetTimeouts(connection);
    // The peer's credentials are the kernel's, taken when it connected.
    ucred peer = {};
    bool heard = PeerCredentials(connection, peer) && IsHeard(peer);
    // The request is read either way, so that a refusal reaches a peer that
    // is not heard; nothing it sent is used, and its descriptors are closed.
    Request request = {};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
    iovec part = { &request, sizeof request };
    msghdr header = {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = recvmsg(connection, &header, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    int descriptor = -1;
    int extra = 0;
    for (cmsghdr* item = got > 0 ? CMSG_FIRSTHDR(&header) : nullptr; item != nullptr;
         item = CMSG_NXTHDR(&header, item)) {
        if (item->cmsg_level != SOL_SOCKET || item->cmsg_type != SCM_RIGHTS) continue;
        size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t index = 0; index < count; index++) {
            int each = -1;
            memcpy(&each, CMSG_DATA(item) + index * sizeof(int), sizeof each);
            if (descriptor < 0) {
                descriptor = each;
            } else {
                close(each);
                extra++;
            }
        }
    }
    Reply reply = {};
    reply.status = ERROR_ACCESS_DENIED;
    bool taken = false;
    if (heard) {
        if (got == ssize_t(sizeof request) && request.magic == kPortMagic && extra == 0
            && (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0)
            reply = Answer(request, descriptor, taken);
        else
            reply.status = ERROR_INVALID_PARAMETER;
    }
    if (descriptor >= 0 && !taken) close(descriptor);
    ssize_t sent = send(connection, &reply, sizeof reply, MSG_NOSIGNAL);
    (void)sent; // a peer that went away has nothing to learn
    if (heard && reply.status == ERROR_SUCCESS && request.kind == RequestKind::Post)
        Deliver(int(request.thread_id), request.message, WPARAM(request.wparam),
            LPARAM(request.lparam));
}

void ServePort(int listener)
{
    for (;;) {
        int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return;
            continue;
        }
        Serve(connection);
        close(connection);
    }
}

void RemovePortFile()
{
    Port& port = ThePort();
    // A forked child that exits normally leaves its parent's port alone.
    if (!port.path.empty() && port.owner == getpid()) unlink(port.path.c_str());
}

// Opens the process's port once; a process whose port cannot be made still
// has queues, which only its own threads can post to.
void StartPort(Port& port)
{
    if (port.tried) return;
    port.tried = true;
    sockaddr_un address;
    if (!PortAddress(getpid(), address)) return;
    int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    // A file of this name is left by an ended process that had this id.
    unlink(address.sun_path);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener, 16) != 0) {
        close(listener);
        return;
    }
    port.path = address.sun_path;
    port.listener = listener;
    port.owner = getpid();
    try {
        std::thread(ServePort, listener).detach();
    } catch (...) {
        close(listener);
        unlink(port.path.c_str());
        port.path.clear();
        port.listener = -1;
        return;
    }
    atexit(RemovePortFile);
}

// Removes the thread's queue when the thread ends.
struct QueueOwner {
    int thread_id = 0;
    ~QueueOwner()
    {
        if (thread_id == 0) return;
        t_queue = nullptr;
        Port& port = ThePort();
        std::lock_guard<std::mutex> hold(port.lock);
        auto found = port.queues.find(thread_id);
        if (found == port.queues.end()) return;
        close(found->second->event);
        delete found->second;
        port.queues.erase(found);
    }
};

thread_local QueueOwner t_queue_owner;

// The calling thread's queue, made on first use; null when it cannot be.
Queue* OwnQueue()
{
    if (t_queue != nullptr) return t_queue;
    Port& port = ThePort();
    int thread_id = CurrentThreadId();
    std::lock_guard<std::mutex> hold(port.lock);
    StartPort(port);
    auto found = port.queues.find(thread_id);
    if (found != port.queues.end()) return t_queue = found->second;
    Queue* queue = new (std::nothrow) Queue;
    if (queue == nullptr) return nullptr;
    queue->event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (queue->event < 0) {
        delete queue;
        return nullptr;
    }
    port.queues[thread_id] = queue;
    t_queue_owner.thread_id = thread_id;
    return t_queue = queue;
}

// The process a thread id belongs to, from the system's process table; 0
// for a thread that does not exist.
int ProcessOfThread(int thread_id, uid_t* r_owner = nullptr)
{
    if (thread_id <= 0) return 0;
    std::string path = "/proc/" + std::to_string(thread_id) + "/status";
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[4096];
    ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) return 0;
    text[got] = 0;
    const char* tgid = strstr(text, "\nTgid:");
    const char* uid = strstr(text, "\nUid:");
    if (tgid == nullptr) return 0;
    if (r_owner != nullptr && uid != nullptr) *r_owner = uid_t(strtoul(uid + 5, nullptr, 10));
    return int(strtol(tgid + 6, nullptr, 10));
}

// Sends one request to another process's port and reads its reply; false
// with the last error set when the port cannot be reached or refuses.
bool SendRequest(int pid, const Request& request, int descriptor, Reply& r_reply)
{
    sockaddr_un address;
    if (!PortAddress(pid, address)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    int connection = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (connection < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    SetTimeouts(connection);
    ucred listener = {};
    // The port must be the one that process made, under this user.
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || !PeerCredentials(connection, listener) || listener.pid != pid
        || listener.uid != getuid()) {
        close(connection);
        SetLastError(request.kind == RequestKind::Post ? ERROR_INVALID_THREAD_ID
                                                       : ERROR_INVALID_HANDLE);
        return false;
    }
    iovec part = { const_cast<Request*>(&request), sizeof request };
    msghdr header = {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (descriptor >= 0) {
        memset(control, 0, sizeof control);
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* item = CMSG_FIRSTHDR(&header);
        item->cmsg_level = SOL_SOCKET;
        item->cmsg_type = SCM_RIGHTS;
        item->cmsg_len = CMSG_LEN(sizeof(int));
        memcpy(CMSG_DATA(item), &descriptor, sizeof descriptor);
    }
    ssize_t sent;
    do
        sent = sendmsg(connection, &header, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    (void)sent;
    // A port that refuses answers before it reads, and may have closed the
    // connection before the request went: its answer is read either way.
    Reply reply = {};
    ssize_t got;
    do
        got = recv(connection, &reply, sizeof reply, 0);
    while (got < 0 && errno == EINTR);
    close(connection);
    if (got != ssize_t(sizeof reply)) {
        SetLastError(ERROR_BROKEN_PIPE);
        return false;
    }
    if (reply.status != ERROR_SUCCESS) {
        SetLastError(reply.status);
        return false;
    }
    r_reply = reply;
    return true;
}

bool IsCurrentProcess(HANDLE process)
{
    if (process == GetCurrentProcess()) return true;
    ProcessObject* object = AsProcessObject(process);
    return object != nullptr && object->pid == getpid();
}

bool MatchesFilter(UINT message, UINT low, UINT high)
{
    return (low == 0 && high == 0) || (message >= low && message <= high);
}

bool PostTo(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam)
{
    int pid = ProcessOfThread(int(thread_id));
    if (pid == 0) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    if (pid == getpid()) {
        DWORD status = Deliver(int(thread_id), message, wparam, lparam);
        if (status != ERROR_SUCCESS) SetLastError(status);
        return status == ERROR_SUCCESS;
    }
    Request request = {};
    request.magic = kPortMagic;
    request.kind = RequestKind::Post;
    request.thread_id = thread_id;
    request.message = message;
    request.wparam = uint64_t(wparam);
    request.lparam = uint64_t(lparam);
    Reply reply;
    return SendRequest(pid, request, -1, reply);
}

} // namespace

bool PostToThreadQueue(int thread_id, const MSG& message)
{
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    auto found = port.queues.find(thread_id);
    if (found == port.queues.end()) return false;
    found->second->messages.push_back(message);
    found->second->arrivals++;
    Signal(thread_id, *found->second);
    return true;
}

bool TakePosted(HWND window, UINT low, UINT high, bool remove, MSG& r_message)
{
    Queue* queue = OwnQueue();
    if (queue == nullptr) return false;
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    queue->seen = queue->arrivals;
    bool thread_only = window == reinterpret_cast<HWND>(intptr_t(-1));
    for (auto each = queue->messages.begin(); each != queue->messages.end(); ++each) {
        if (!MatchesFilter(each->message, low, high)) continue;
        if (thread_only ? each->hwnd != nullptr : window != nullptr && each->hwnd != window)
            continue;
        r_message = *each;
        if (remove) queue->messages.erase(each);
        return true;
    }
    return false;
}

bool PostedWaiting(int thread_id)
{
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    auto found = port.queues.find(thread_id);
    return found != port.queues.end() && !found->second->messages.empty();
}

void WakeThread(int thread_id)
{
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    auto found = port.queues.find(thread_id);
    if (found == port.queues.end()) return;
    found->second->arrivals++;
    Signal(thread_id, *found->second);
}

bool HasQueue(int thread_id)
{
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    return port.queues.count(thread_id) != 0;
}

void MakeOwnQueue()
{
    OwnQueue();
}

void TrustPeer(int pid)
{
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    port.peers[pid]++;
}

void DistrustPeer(int pid)
{
    Port& port = ThePort();
    std::lock_guard<std::mutex> hold(port.lock);
    auto found = port.peers.find(pid);
    if (found != port.peers.end() && --found->second <= 0) port.peers.erase(found);
}

bool ThreadHasEnded(const ThreadObject* thread)
{
    std::string path
        = "/proc/" + std::to_string(thread->pid) + "/task/" + std::to_string(thread->tid) + "/stat";
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return true;
    char text[512];
    ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) return true;
    text[got] = 0;
    // The state follows the name in parentheses, which may hold anything.
    const char* end = strrchr(text, ')');
    if (end == nullptr || end[1] == 0 || end[2] == 0) return true;
    return end[2] == 'Z' || end[2] == 'X';
}

} // namespace win32

extern "C" {

DWORD WINAPI GetCurrentThreadId(void)
{
    return DWORD(win32::CurrentThreadId());
}

HANDLE WINAPI OpenThread(DWORD, BOOL, DWORD thread_id)
{
    uid_t owner = uid_t(-1);
    int pid = win32::ProcessOfThread(int(thread_id), &owner);
    if (pid == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (owner != getuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    win32::ThreadObject* thread = new (std::nothrow) win32::ThreadObject;
    if (thread == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    thread->kind = win32::ObjectKind::Thread;
    thread->tid = int(thread_id);
    thread->pid = pid;
    // The process of a thread opened here may post to this one and hand it
    // handles while the handle is open.
    if (pid != getpid()) {
        thread->trusted = true;
        win32::TrustPeer(pid);
    }
    return thread;
}

DWORD WINAPI GetProcessIdOfThread(HANDLE handle)
{
    win32::ThreadObject* thread = win32::AsThread(handle);
    if (thread == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return DWORD(thread->pid);
}

BOOL WINAPI PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam)
{
    return win32::PostTo(thread_id, message, wparam, lparam) ? TRUE : FALSE;
}

BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam)
{
    return win32::PostTo(thread_id, message, wparam, lparam) ? TRUE : FALSE;
}

DWORD WINAPI MsgWaitForMultipleObjects(
    DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds, DWORD)
{
    if (wait_all) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    win32::Queue* queue = win32::OwnQueue();
    if (queue == nullptr) return WAIT_FAILED;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    win32::Port& port = win32::ThePort();
    for (;;) {
        for (DWORD index = 0; index < count; index++) {
            win32::ProcessObject* process = win32::AsProcessObject(handles[index]);
            win32::ThreadObject* thread = win32::AsThread(handles[index]);
            if (process == nullptr && thread == nullptr) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            if (process != nullptr ? win32::ProcessHasEnded(process) : win32::ThreadHasEnded(thread))
                return WAIT_OBJECT_0 + index;
        }
        {
            std::lock_guard<std::mutex> hold(port.lock);
            if (queue->arrivals != queue->seen) {
                queue->seen = queue->arrivals;
                return WAIT_OBJECT_0 + count;
            }
        }
        win32::RunTimedInput();
        win32::RunDisplay();
        int next_timer = -1;
        if (win32::WindowWorkWaiting(win32::CurrentThreadId(), next_timer))
            return WAIT_OBJECT_0 + count;
        const bool polled = count > 0 || win32::DisplayDescriptor() >= 0 || win32::TimedInputWaiting();
        int slice = polled ? win32::kWaitSliceMilliseconds : win32::kIdleSliceMilliseconds;
        if (next_timer >= 0 && next_timer < slice) slice = next_timer;
        if (milliseconds != INFINITE) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            int64_t elapsed
                = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (elapsed >= int64_t(milliseconds)) return WAIT_TIMEOUT;
            if (int64_t(milliseconds) - elapsed < slice) slice = int(int64_t(milliseconds) - elapsed);
        }
        // A sleep that only a timer ends, with no display, timed input or
        // handles to watch, ends with the timer due: a quiet wake says so at
        // once, as the next round's check would, without walking the
        // thread's queue, input and windows again while they are cold.
        const bool until_timer = !polled && next_timer >= 0 && slice == next_timer;
        {
            // What the thread queued for itself above is not signalled.
            std::lock_guard<std::mutex> hold(port.lock);
            if (queue->arrivals != queue->seen) {
                queue->seen = queue->arrivals;
                return WAIT_OBJECT_0 + count;
            }
        }
        // A display's events wake the wait as the queue's arrivals do.
        struct pollfd wait[2] = { { queue->event, POLLIN, 0 }, { win32::DisplayDescriptor(), POLLIN, 0 } };
        const int woken = poll(wait, wait[1].fd >= 0 ? 2 : 1, slice);
        if (woken == 0 && until_timer) return WAIT_OBJECT_0 + count;
        if (woken > 0 && (wait[0].revents & POLLIN) != 0) {
            uint64_t value = 0;
            ssize_t got = read(queue->event, &value, sizeof value);
            (void)got; // only the wake-up matters
        }
    }
}

BOOL WINAPI DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process,
    HANDLE* r_target, DWORD, BOOL, DWORD options)
{
    // Handles are taken out of this process only.
    if (!win32::IsCurrentProcess(source_process)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    win32::FileObject* file = win32::AsFile(source);
    win32::ProcessObject* process = win32::AsProcessObject(source);
    int descriptor = -1;
    if (file != nullptr) {
        descriptor = fcntl(file->descriptor, F_DUPFD_CLOEXEC, 0);
    } else if (process != nullptr) {
        descriptor = process->pidfd >= 0 ? fcntl(process->pidfd, F_DUPFD_CLOEXEC, 0)
                                         : win32::PidfdOpen(process->pid);
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL result = FALSE;
    if (descriptor < 0) {
        win32::SetLastErrorFromErrno();
    } else if (win32::IsCurrentProcess(target_process)) {
        HANDLE copy = file != nullptr ? win32::NewFileHandle(descriptor)
                                      : win32::NewAdoptedProcess(process->pid, descriptor);
        if (copy == nullptr) {
            close(descriptor);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        } else {
            *r_target = copy;
            result = TRUE;
        }
    } else if (win32::ProcessObject* target = win32::AsProcessObject(target_process)) {
        win32::Request request = {};
        request.magic = win32::kPortMagic;
        request.kind = file != nullptr ? win32::RequestKind::File : win32::RequestKind::Process;
        request.pid = process != nullptr ? process->pid : 0;
        win32::Reply reply;
        if (win32::SendRequest(target->pid, request, descriptor, reply)) {
            *r_target = reinterpret_cast<HANDLE>(uintptr_t(reply.handle));
            result = TRUE;
        }
        close(descriptor);
    } else {
        close(descriptor);
        SetLastError(ERROR_INVALID_HANDLE);
    }
    // The source goes whether or not the copy was made, as on the platform.
    if ((options & DUPLICATE_CLOSE_SOURCE) != 0) CloseHandle(source);
    return result;
}

} // extern "C"
