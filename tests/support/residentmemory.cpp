/*
 * Converts the resident page count in /proc/self/statm into kilobytes.
 */
#include "residentmemory.h"

#include <cstdio>
#include <unistd.h>

long residentKilobytes()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = -1;
    std::fclose(statm);
    // With 4096-byte pages each page counts as 4 kilobytes, so 1000 resident pages give 4000.
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}
