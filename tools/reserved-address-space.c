/* Prints the bytes of address space this program holds once it runs. Built
 * with the sanitizers, that is the shadow and the allocator space they
 * reserve before main: .ci/run adds it to an address-space limit, so that a
 * case run under the sanitizers has as much room of its own as without. */
#include <stdio.h>
#include <string.h>

int main(void)
{
    char line[256];
    long long kilobytes = -1;
    FILE* status = fopen("/proc/self/status", "r");
    while (status != NULL && fgets(line, sizeof line, status) != NULL)
        if (strncmp(line, "VmSize:", 7) == 0) sscanf(line + 7, "%lld", &kilobytes);
    if (status != NULL) fclose(status);
    if (kilobytes < 0) {
        fprintf(stderr, "reserved-address-space: no VmSize in /proc/self/status\n");
        return 1;
    }
    printf("%lld\n", kilobytes * 1024);
    return 0;
}
