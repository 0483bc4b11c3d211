// residentKilobytes: the resident memory of this process now, from
// /proc/self/statm, in kilobytes; -1 when it cannot be read. The soaks print
// it after every round to show whether anything accumulates.
#pragma once

long residentKilobytes();
