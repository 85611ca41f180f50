// The current path as it fits the label above the directory list.
#pragma once

// Copies path into out (capacity bytes) as it fits `cols` cells, one cell a
// character: whole, or its drive and as much of its end as fits, from a
// backslash on where one allows, with "…" between ("C:\…\sub dir\").
void FitPathToLabel(const char* path, int cols, char* out, int capacity);
