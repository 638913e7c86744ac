#pragma once
#include <functional>
#include <vector>

// Workstations of one data file for tests: child processes of the test program, each of
// which opens a connection of its own.

// Runs `body(index, out)` in `count` child processes that start together; each writes
// ints to the pipe `out` (Put). Returns what each child wrote and checks that every child
// exited with 0. An error thrown by a child goes to stderr and fails it.
std::vector<std::vector<int>> RunWorkstations(int count, const std::function<int(int index, int out)>& body);

// Writes one int to `out`; a child whose pipe broke ends with status 6.
void Put(int out, int n);
