// A second engine for the running-instance tests: it runs the instance
// check for the key it is given, prints what it found ("accepted" or
// "registered" and the number of other live instances), then either stays
// until its standard input ends and exits normally (its exit handler
// removes its file) or, given "crash", ends at once without clean-up.

#include "QVRunningInstances.h"

#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3 || !QVFoundationInitialize() || !QVSInitialize()) return 2;
    QVStringRef key = nullptr;
    if (!QVStringCreateWithCString(argv[1], &key)) return 2;
    QVInstanceRecord record;
    std::vector<QVInstanceRecord> others;
    std::u16string folder = QVRunningInstanceFolder();
    QVCreateFolderPath(folder);
    if (!QVRunningInstanceMakeRecord(record, key)
        || !QVRunningInstanceFindOthers(folder, record, others))
        return 2;
    size_t found = others.size();
    for (QVInstanceRecord& other : others)
        CloseHandle(other.process);
    bool accepted = QVRunningInstanceCheck(key);
    printf("%s %zu\n", accepted ? "accepted" : "registered", found);
    fflush(stdout);
    QVValueRelease(key);
    if (strcmp(argv[2], "crash") == 0) _exit(0);
    char byte;
    while (read(0, &byte, 1) > 0) { }
    QVSFinalize();
    QVFoundationFinalize();
    return 0;
}
