// The tables of files, processes and sockets that scripts open (files and
// processes newest entry last).
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"

#include <stdint.h>

struct QVOpenFileEntry {
    QVNameRef name; // retained: the path or command as the script gave it
    uint32_t mode;
    uint32_t encoding; // file-encoding id of a text file, else 1
    QVByteStream* input_stream;
    QVByteStream* output_stream; // an update entry holds one stream in both
    uint32_t process_id; // nonzero while the process runs
    void* process_handle;
    void* reader_thread;
    int32_t exit_status;
    // Bytes taken from a stream that cannot go back (a pipe) that the
    // channel's next read starts with: the character a read took to see
    // where its last one ended, or a byte a decoder gave back.
    uint8_t pending[8];
    uint8_t pending_count;
};

struct QVOpenItemTable {
    QVOpenFileEntry* entries;
    uint16_t count;
    uint16_t capacity;
};

extern QVOpenItemTable QVOpenFiles;
extern QVOpenItemTable QVOpenProcesses;

// Appends an entry (taking over its name reference); false when memory runs out.
bool QVOpenItemTableAppend(QVOpenItemTable& table, const QVOpenFileEntry& entry);
// Closes the entry's streams, releases its name and moves later entries down.
void QVOpenItemTableRemoveAt(QVOpenItemTable& table, uint32_t index);

// Searches from the newest entry back; names are uniqued, so this is identity.
bool QVOpenEntryFindByName(
    const QVOpenFileEntry* entries, uint32_t count, QVNameRef name, uint32_t& r_index);
bool QVOpenFileFind(QVNameRef name, uint32_t& r_index);
bool QVOpenFileRemove(QVNameRef name);
void QVOpenProcessReap();
bool QVOpenProcessFind(QVNameRef name, uint32_t& r_index);

// The open sockets, in the order they were opened. The records and the
// functions below belong to the platform's socket layer.
class QVObject;
class QVSocket;

struct QVOpenSocketTable {
    QVSocket** sockets;
    uint16_t count;
};

extern QVOpenSocketTable QVOpenSockets;
// Seconds a connection or request may stay idle; the scripts' setting.
extern double QVSocketTimeoutInterval;
// Queues a delayed message to an object (the screen installs it); without
// it time-outs are not reported.
extern void (*QVSocketQueueMessage)(QVObject* object, QVNameRef message, QVNameRef parameter);

// Appends a socket the table then owns; false when memory runs out.
bool QVOpenSocketAdd(QVSocket* socket);
// Destroys the socket at the index; later ones move down.
void QVOpenSocketRemoveAt(uint32_t index);
// Destroys every socket, last first, without messages.
void QVOpenSocketRemoveAll();
// Drops dead sockets, renews and reports timed-out ones, and answers the
// earliest request deadline (at most now + 60).
double QVOpenSocketCheckTimeouts(double now);
// Sweeps, then searches from the first socket for a caseless name match;
// false with the index at the count when none matches.
bool QVOpenSocketFind(QVNameRef name, uint32_t& r_index);
// Sweeps, then closes every socket whose owner is gone or is the object.
void QVOpenSocketCloseForObject(QVObject* object);
