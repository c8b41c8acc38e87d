#pragma once

void SeedRnd(unsigned seed);
double Rnd(double low, double high); // uniform in [low, high), strictly below high
