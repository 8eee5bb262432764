// How many threads a big piece of work may use: the processors this
// program may run on (taskset, cgroups' cpusets), not all the machine has,
// so a program pinned to one core does not pay for threads that take turns.
#pragma once

#include <cstddef>

std::size_t usableCores();
