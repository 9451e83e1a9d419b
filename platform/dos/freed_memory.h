// Memory that a thread's work freed, handed back to the system. The allocator keeps what a
// large one-off job (a scene build, a model load) frees for later use, and a long-lived process
// would otherwise hold it all its life.
#pragma once

// Gives the system back the freed memory of every allocation arena, as far as the allocator
// can. Costs a walk over the arenas and page faults when the memory is used again: call it
// after a large job, not on a busy path. Any thread.
void ReturnFreedMemory();
