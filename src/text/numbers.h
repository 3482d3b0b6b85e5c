#pragma once
// Number operations on the program's decimal values, which are doubles, and its random
// numbers (one generator for the process, seeded from the clock or by the caller).

#include <cstdint>

double IntDivide(double a, double b);
double Remainder(double a, double b);
int BitAnd(int a, int b);
int BitOr(int a, int b);
int Sign(double value);
double Abs(double value);
int Floor(double value);
double Round(double value, int places = 0);
void SeedRandom();
void SeedRandom(std::uint32_t seed);
int RandomNumber(int minimum = 0, int maximum = 2147483647);
