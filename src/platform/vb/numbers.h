// VB's numeric functions: Fix, Int, Round (half to even), Abs, Sgn, and the pseudo-random generator
// Rnd / Randomize with VB's own sequence. The generator's state is per thread; the rest is pure.
#pragma once

namespace qv::vb {

double Fix(double value);  // toward zero
double Int(double value);  // the largest whole number not above the value
// Rounds to `digits` decimals, a tie going to the even neighbour (Round(2.5) = 2, Round(3.5) = 4);
// the tie is judged on value × 10^digits as a double, as VB does. Negative digits raise 5.
double Round(double value, int digits = 0);
double Abs(double value);
int Sgn(double value);

// The next number of VB's generator, in [0, 1). Rnd(negative) restarts the sequence from that
// number, Rnd(0) repeats the last number.
float Rnd();
float Rnd(double number);
// Seeds the generator from `seed` as VB's Randomize does; Randomize() seeds from Timer().
void Randomize();
void Randomize(double seed);

}  // namespace qv::vb
