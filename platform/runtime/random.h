#pragma once

// Random numbers for the program: one generator, seeded once, drawing uniform doubles. Not for
// anything that needs unpredictability; the same seed gives the same draws on every machine.
void SeedRnd(unsigned seed);
double Rnd(double low, double high); // uniform in [low, high), strictly below high
