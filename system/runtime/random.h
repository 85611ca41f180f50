// The run time's pseudo-random numbers: a fixed starting seed, so the
// sequence is the same in every run unless a program seeds it.
#pragma once

// Restarts the sequence from a seed.
void RuntimeSeedRandom(unsigned seed);
// The next number of the sequence, 0 to 32767.
int RuntimeRandom();
